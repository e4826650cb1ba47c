/*
 * Shows the set player's memo panel: a summary of the show read from the SetTimeline, the current
 * memo in large type, a wall clock and, while the main player loops, a faint loop picture.
 * setCurrentSet stores the show id and reads its name, and updateSummary builds the text from that
 * name and the timeline's count and times. The 200-ms timer calls updateSummary, refreshes the
 * clock and decides whether the loop picture shows. resized sizes the memo label to its widest
 * line, so setMemoText lays out again after each change. MemoPanelDivider keeps the panel's share
 * of its column in the user settings, clamped between the same bounds it lays out with.
 */
#include "workspace/setplayer/SetMemoPanel.h"

#include "datastore/SetModel.h"
#include "engine/FilePlayerProcessor.h"
#include "look/Palette.h"
#include "settings/Settings.h"
#include "workspace/MemoLook.h"
#include "workspace/setplayer/LightshowObj.h"
#include "workspace/setplayer/SetTimeline.h"

SetMemoPanel::SetMemoPanel (SetTimeline& timeline) : ColouredBox (guiShadeDarker), setTimeline (timeline)
{
    summaryLabel.setFont (arialFont (largeFontSize));
    summaryLabel.setColour (juce::Label::textColourId, complementColour);
    summaryLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (summaryLabel);

    memoLabel.setFont (arialFont (memoFontSize).boldened());
    memoLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (memoLabel);

    clockLabel.setFont (arialFont (clockFontSize).boldened());
    clockLabel.setColour (juce::Label::textColourId, complementColour);
    clockLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (clockLabel);

    // Cached for resized; each matches the font set on its label above, the clock's boldened as
    // well.
    summaryFontHeight = arialFont (largeFontSize).getHeight();
    clockFontHeight = arialFont (clockFontSize).boldened().getHeight();

    loadIconImage ("looping.png", loopImage);
    updateSummary();
    startTimer (200);
}

SetMemoPanel::~SetMemoPanel()
{
    stopTimer();
}

void SetMemoPanel::setCurrentSet (int newSetId)
{
    setId = newSetId;
    // A renamed show needs this call again, since the name is read only here.
    showName = setId == -1 ? juce::String() : SetModel (setId).getString ("Name");
    updateSummary();
}

void SetMemoPanel::updateSummary()
{
    if (setId == -1)
    {
        summaryLabel.setText ({}, juce::dontSendNotification);

        // As a memo, so that the label takes the width of this text rather than keeping the
        // width of the memo shown before it.
        const juce::String noShow ("- no show loaded -");
        // updateSummary runs on every timer tick, so the memo is set, and laid out again, only
        // when it differs.
        if (memoLabel.getText() != noShow)
            setMemoText (noShow);
        return;
    }

    summaryLabel.setText (showName + " (" + juce::String (setTimeline.getNumElements()) + " songs)" + "\nTotal time: " +
                              setTimeline.getTotalTimeText() + "\nEstimate finish: " + setTimeline.getFinishTimeText(),
                          juce::dontSendNotification);
}

void SetMemoPanel::setMemoText (const juce::String& memo)
{
    const auto look = memoLook (memo, memoFontSize);
    memoLabel.setJustificationType (look.justification);
    memoLabel.setFont (look.font);
    memoLabel.setText (look.text, juce::dontSendNotification);
    resized();
}

void SetMemoPanel::timerCallback()
{
    updateSummary();

    // The picture needs all three: playing, loop-at-select on, and looping now; the repaint
    // happens only when that answer changes.
    const bool shown = mainFilePlayer != nullptr && mainFilePlayer->isPlaying() && mainFilePlayer->getLoopAtSelect() &&
                       mainFilePlayer->isLooping();
    if (shown != loopShown)
    {
        loopShown = shown;
        repaint();
    }

    const auto now = juce::Time::getCurrentTime();
    // Seconds since midnight, e.g. 14:05:09 gives 50409.
    clockLabel.setText (formatSetTime (now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds(), true),
                        juce::dontSendNotification);
}

void SetMemoPanel::paint (juce::Graphics& g)
{
    g.fillAll (colour);
    if (loopShown && loopImage != nullptr)
        loopImage->drawWithin (g, loopImageArea, juce::RectanglePlacement::centred, 0.2f);
}

void SetMemoPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // Room for three summary lines plus 20 px, e.g. a 16-px font gives 68.
    const int S = (int)(3.0f * summaryFontHeight) + 20;
    summaryLabel.setBounds (10, 10, W - 20, S);

    const auto font = memoLabel.getFont();
    int c = 0;
    for (const auto& line : juce::StringArray::fromLines (memoLabel.getText()))
        c = std::max (c, font.getStringWidth (line));
    if (memoLabel.getText().isEmpty())
        c = 0;
    // A memo narrower than W - 20 is centred, e.g. W 400 and c 200 give x 100 and width 210; a
    // wider one starts at 10 and is cut to W - 10. The height runs down to the clock, never below
    // 0.
    memoLabel.setBounds (c < W - 20 ? W / 2 - c / 2 : 10, S + 20, std::max (0, std::min (c, W - 20) + 10),
                         std::max (0, H - (int)clockFontHeight - S - 30));

    clockLabel.setBounds (10, H - (int)clockFontHeight - 10, W - 20, (int)clockFontHeight);
    loopImageArea =
        juce::Rectangle<int> (getX() + 50, getY() + 50, std::max (0, W - 100), std::max (0, H - 100)).toFloat();
}

namespace
{
constexpr auto memoShareKey = "setMemoPanelShare";
// Shares are fractions of the column the panel takes.
constexpr double smallestShare = 0.1, largestShare = 0.8, defaultShare = 0.7;
} // namespace

MemoPanelDivider::MemoPanelDivider (juce::StretchableLayoutManager& l)
    : juce::StretchableLayoutResizerBar (&l, 1, false), layout (l)
{
}

void MemoPanelDivider::layOutColumn (juce::StretchableLayoutManager& column)
{
    // The layout reads negative sizes as proportions: a share of 0.7 gives the panel 70 % and the
    // Timeline 30 %, with the bar fixed at 6 px between them.
    const double share = readNumberSetting (memoShareKey, defaultShare, smallestShare, largestShare);
    column.setItemLayout (0, -smallestShare, -largestShare, -share);
    column.setItemLayout (1, 6, 6, 6);
    column.setItemLayout (2, -0.1, -0.8, -(1.0 - share));
}

void MemoPanelDivider::hasBeenMoved()
{
    // The base class moves the bar first, so the layout already holds the new size; its negative
    // proportion is negated before it is stored.
    juce::StretchableLayoutResizerBar::hasBeenMoved();
    userSettings().setValue (memoShareKey,
                             juce::jlimit (smallestShare, largestShare, -layout.getItemCurrentRelativeSize (0)));
}

void SetMemoPanel::lookAndFeelChanged()
{
    // Palette values are read again so a changed look reaches the box and both labels.
    colour = guiShadeDarker;
    summaryLabel.setColour (juce::Label::textColourId, complementColour);
    clockLabel.setColour (juce::Label::textColourId, complementColour);
    repaint();
}

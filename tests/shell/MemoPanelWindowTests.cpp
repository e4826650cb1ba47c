// The memo panels of the set player and of the light-show list with a memo longer than they
// hold, and the set player's bar that gives its memo panel more height.
#include "LeftOutMark.h"
#include "WindowDriver.h"

#include "settings/Settings.h"
#include "shell/MainHostWindow.h"
#include "workspace/library/LightShowList.h"
#include "workspace/setplayer/SetMemoPanel.h"
#include "workspace/setplayer/SetPlayer.h"

#include <gtest/gtest.h>

namespace
{
// Fixture that builds a library and starts the whole window; a subclass may set keptShare first to
// seed the stored memo panel share before the window starts.
class MemoPanelWindow : public testing::Test
{
protected:
    // The share is written after the library is generated but before start(), so the window that
    // start() opens can find it in the settings.
    void SetUp() override
    {
        driver.generateLibrary();
        // As a run before this one left it.
        if (keptShare > 0.0)
            userSettings().setValue ("setMemoPanelShare", keptShare);
        driver.start();
    }

    void showSetPlayer() { driver.window().switchView (MainHostWindow::setPlayerView, driver.library().showId); }
    // Only valid once the set player view has been shown, since it reads setPlayerInstance.
    SetVertPanel& column() { return *setPlayerInstance->vertPanel; }
    SetMemoPanel& memoPanel() { return *column().memoPanel; }

    // Zero means no share is written, so the window keeps its default height.
    double keptShare = 0.0;
    WindowDriver driver;
};

class MemoPanelWindowAfterADrag : public MemoPanelWindow
{
protected:
    void SetUp() override
    {
        // As if an earlier run had dragged the bar to 0.45 of the column's height.
        keptShare = 0.45;
        MemoPanelWindow::SetUp();
    }
};

// Longer than the panels hold at the default window size, even at the smallest type.
constexpr int memoLines = 30;

juce::String longMemo()
{
    juce::StringArray lines;
    for (int i = 1; i <= memoLines; ++i)
        lines.add ("Line " + juce::String (i) + " of the song");
    return lines.joinIntoString ("\n");
}

// What the label draws, as its paint lays it out.
juce::String shownText (const MemoLabel& label)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    // Lays out over the label's area inside its border, one pixel wider than that area, and keeps
    // only the text it would show.
    return label.layOut (area.getWidth() + 1.0f, area.getHeight()).shown;
}

// The lines shown of longMemo(), the last of them marked with how many are left out.
::testing::AssertionResult marksWhatItLeavesOut (const juce::String& shown)
{
    const auto lines = juce::StringArray::fromLines (shown);
    // For example, 12 lines shown leaves 18 out, so the last shown line must end with leftOutMark
    // (18); left must be above zero, and the text before the mark must begin longMemo().
    const int left = memoLines - lines.size();
    const auto mark = leftOutMark (left);
    if (left > 0 && shown.endsWith (mark) && longMemo().startsWith (shown.dropLastCharacters (mark.length())))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown: " << shown;
}
} // namespace

TEST_F (MemoPanelWindow, AMemoLongerThanThePanelsSayHowManyLinesTheyLeaveOut)
{
    const auto smallest = juce::Point<int> (driver.window().getConstrainer()->getMinimumWidth(),
                                            driver.window().getConstrainer()->getMinimumHeight());
    // The default size first, then the smallest size the window's constrainer allows.
    for (auto size : {juce::Point<int> (900, 700), smallest})
    {
        const auto name = juce::String (size.x) + "x" + juce::String (size.y);
        driver.window().setSize (size.x, size.y);

        showSetPlayer();
        SetPlayer::showMemoText (longMemo());
        // Pumping lets the panels lay out and repaint before they are read.
        driver.pump (100);
        EXPECT_TRUE (marksWhatItLeavesOut (shownText (memoPanel().memoLabel))) << name;
        driver.snapshot (memoPanel(), "set-player-" + name);

        driver.window().switchView (MainHostWindow::lightShowListView, -1);
        // Stops this test if the light-show list view made no instance, rather than dereferencing
        // null.
        ASSERT_NE (lightShowListInstance, nullptr);
        lightShowListInstance->showMemoText (longMemo());
        driver.pump (100);
        EXPECT_TRUE (marksWhatItLeavesOut (shownText (*lightShowListInstance->memoPanel->memoLabel))) << name;
        driver.snapshot (*lightShowListInstance, "light-show-list-" + name);
    }
}

TEST_F (MemoPanelWindow, TheBarUnderTheSetPlayersMemoPanelGivesItMoreHeightAndTheSettingsKeepIt)
{
    showSetPlayer();
    SetPlayer::showMemoText (longMemo());
    driver.pump (100);
    const int before = memoPanel().getHeight();
    const int linesBefore = juce::StringArray::fromLines (shownText (memoPanel().memoLabel)).size();
    auto& bar = *column().resizerBar;
    const juce::Point<int> grip (bar.getWidth() / 2, bar.getHeight() / 2);
    // Drags from the bar's centre 60 pixels down.
    driver.drag (bar, grip, grip.translated (0, 60));
    driver.pump (100);

    EXPECT_EQ (memoPanel().getHeight(), before + 60);
    // The share stored is the panel's height over the column's height, within 0.01.
    EXPECT_NEAR (userSettings().getDoubleValue ("setMemoPanelShare"),
                 memoPanel().getHeight() / (double)column().getHeight(), 0.01);
    const auto shown = shownText (memoPanel().memoLabel);
    // More lines now fit, yet the memo is still too long, so it must still carry the mark.
    EXPECT_GT (juce::StringArray::fromLines (shown).size(), linesBefore) << shown;
    EXPECT_TRUE (marksWhatItLeavesOut (shown));
    driver.snapshot (column(), "dragged");
}

TEST_F (MemoPanelWindowAfterADrag, TheSetPlayersMemoPanelStartsAtTheHeightTheSettingsKept)
{
    showSetPlayer();
    driver.pump (100);
    // No drag is made here; the height comes from the share written in SetUp.
    EXPECT_NEAR (memoPanel().getHeight() / (double)column().getHeight(), 0.45, 0.01);
}

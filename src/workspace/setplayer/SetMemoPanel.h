#pragma once

#include "look/ColouredBox.h"
#include "workspace/MemoLook.h"

class SetTimeline;

// Above the shared Timeline in the set player: the show's name, song count, total time and
// estimated finish, the current memo in large type, a wall clock and, while a looped song
// plays, the loop picture. Its 200-ms timer keeps the clock and the estimate current.
// Message thread only.
class SetMemoPanel final : public ColouredBox, public juce::Timer
{
public:
    explicit SetMemoPanel (SetTimeline&);
    ~SetMemoPanel() override;

    void setCurrentSet (int setId);
    void updateSummary();
    void setMemoText (const juce::String& text);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void timerCallback() override;

    SetTimeline& setTimeline;
    int setId = -1;
    juce::String showName;

    juce::Label summaryLabel;
    MemoLabel memoLabel;
    juce::Label clockLabel;
    float summaryFontHeight = 0.0f, clockFontHeight = 0.0f;

    std::unique_ptr<juce::Drawable> loopImage;
    juce::Rectangle<float> loopImageArea;
    bool loopShown = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetMemoPanel)
};

// The bar under the memo panel, item 1 of its column's layout between the panel (item 0) and
// the Timeline (item 2): the user drags it to give a long memo more height, and the panel's
// share of the column is kept in the settings for the next start. Message thread only.
class MemoPanelDivider final : public juce::StretchableLayoutResizerBar
{
public:
    explicit MemoPanelDivider (juce::StretchableLayoutManager&);

    // Sets the column's three items, the panel at its kept share.
    static void layOutColumn (juce::StretchableLayoutManager&);

    void hasBeenMoved() override;

private:
    juce::StretchableLayoutManager& layout;
};

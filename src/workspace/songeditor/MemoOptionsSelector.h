#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The row of four option buttons under a memo's text in the memo dialogs: the text style,
// the count-in beats and the MIDI chunks sent at the memo's start and end. The dialog reads
// the four values after it closes with OK. Message thread only.
class MemoOptionsSelector final : public juce::Component, public juce::Button::Listener
{
public:
    enum MenuItem
    {
        editChunksItem = 10000,
        noChunkItem = 20000
    };

    enum Option
    {
        styleOption,
        countInOption,
        startChunkOption,
        endChunkOption
    };

    MemoOptionsSelector (int style, int countIn, int startChunkId, int endChunkId);
    ~MemoOptionsSelector() override;

    void refreshButtons();

    // The popup menu of one button, and the effect of choosing `itemId` from it (0: dismissed).
    juce::PopupMenu buildMenu (Option) const;
    void applyMenuResult (Option, int itemId);

    void resized() override;
    void buttonClicked (juce::Button*) override;

    int style;
    int countIn;
    int startChunkId;
    int endChunkId;

    juce::Label styleLabel{{}, "Style"};
    juce::Label countInLabel{{}, "Count-In (beats)"};
    juce::Label startChunkLabel{{}, "MIDI chunk sent at start"};
    juce::Label endChunkLabel{{}, "MIDI chunk sent at end"};
    juce::TextButton styleButton;
    juce::TextButton countInButton;
    juce::TextButton startChunkButton;
    juce::TextButton endChunkButton;

    // Opens the MIDI chunk editor modally over the given top-level window; tests replace it.
    std::function<void (juce::Component*)> openChunkEditor;

private:
    int& chunkIdOf (Option);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MemoOptionsSelector)
};

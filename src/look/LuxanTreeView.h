#pragma once

#include "ColouredBox.h"
#include "LuxanButton.h"

#include <memory>

// A tree under a filter box with a magnifier in front of it. Subclasses rebuild their tree
// when the filter text changes. Message thread only.
class LuxanTreeView : public ColouredBox, public juce::TextEditor::Listener
{
public:
    LuxanTreeView();
    ~LuxanTreeView() override;

    void lookAndFeelChanged() override;
    void resized() override;

    // Shows the new text in a box; every subclass replaces it.
    void textEditorTextChanged (juce::TextEditor&) override;

    std::unique_ptr<LuxanButton> zoomIcon;
    juce::TreeView tree;
    juce::TextEditor filterBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LuxanTreeView)
};

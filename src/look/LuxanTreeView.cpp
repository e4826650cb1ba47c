/*
 * Builds a panel with a disabled magnifier button and a filter field in a 22-pixel row, and the
 * tree below it. The panel listens to the filter field and owns the tree's root item.
 */
#include "LuxanTreeView.h"

#include "Palette.h"
#include "platform/Dialogs.h"

LuxanTreeView::LuxanTreeView()
    : ColouredBox (guiShadeDark), zoomIcon (std::make_unique<LuxanButton> ("", "zoom_48.png"))
{
    // Only a picture in front of the filter box.
    zoomIcon->setEnabled (false);

    // Items start closed, and Tab moves from the tree to the filter field.
    tree.setDefaultOpenness (false);
    tree.setOpenCloseButtonsVisible (true);
    tree.setExplicitFocusOrder (1);

    filterBox.setMultiLine (false);
    filterBox.setExplicitFocusOrder (2);
    filterBox.addListener (this);

    addAndMakeVisible (zoomIcon.get());
    addAndMakeVisible (tree);
    addAndMakeVisible (filterBox);
}

LuxanTreeView::~LuxanTreeView()
{
    filterBox.removeListener (this);
    // This deletes the root item that subclasses set, so none of them may delete it again.
    tree.deleteRootItem();
}

void LuxanTreeView::lookAndFeelChanged()
{
    // The background colour is taken again here because installing a new look and feel may have
    // rebuilt the palette.
    colour = guiShadeDark;
    repaint();
}

void LuxanTreeView::resized()
{
    zoomIcon->setBounds (5, 5, 22, 22);
    filterBox.setBounds (32, 5, getWidth() - 37, 22);
    tree.setBounds (0, 32, getWidth(), getHeight() - 32);
}

void LuxanTreeView::textEditorTextChanged (juce::TextEditor& editor)
{
    dialogs().showMessageBox (Dialogs::Icon::none, "Filter changed to...", editor.getText());
}

/*
 * Edits a memo in a modal alert with a name field, a text block and the options row. Only on OK
 * are all five fields written back, and the left marker is put back in front of the text when the
 * left style is chosen.
 */
#include "workspace/songeditor/MemoDialog.h"

#include "look/TextBlockEditor.h"
#include "platform/Dialogs.h"
#include "workspace/songeditor/MemoOptionsSelector.h"

namespace
{
const juce::String leftMarker ("[LEFT]");
}

bool runMemoDialog (const juce::String& title, MemoFields& memo, bool focusOnText)
{
    // The marker is cut from the text shown for editing. Its presence becomes the style button's
    // first value: 1 for left, 0 for centre.
    const bool left = memo.memoText.startsWith (leftMarker);
    TextBlockEditor text (left ? memo.memoText.fromFirstOccurrenceOf (leftMarker, false, false) : memo.memoText);
    text.setSize (500, 150);
    MemoOptionsSelector options (left ? 1 : 0, memo.countIn, memo.startChunkId, memo.endChunkId);
    options.setSize (500, 50);

    Dialogs::AlertRequest request;
    request.title = title;
    request.textFields.push_back ({"Name", memo.shortName, {}, focusOnText ? 0 : 1});
    if (focusOnText)
        text.setExplicitFocusOrder (1);
    request.customComponents = {&text, &options};
    request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};
    // Any result other than OK's 1, including Escape, leaves the memo as it was.
    if (dialogs().runAlertWindow (request) != 1)
        return false;

    memo.shortName = request.getTextValue ("Name");
    memo.memoText = (options.style == 1 ? leftMarker : juce::String()) + text.editor->getText();
    memo.countIn = options.countIn;
    memo.startChunkId = options.startChunkId;
    memo.endChunkId = options.endChunkId;
    return true;
}

/*
 * Shows one-time tips in a box with "OK" and "Don't show tip again" and records each refusal in
 * the user settings. The grid-mode tip is also limited to one showing per run by a global flag.
 */
#include "workspace/library/Tips.h"

#include "platform/Dialogs.h"
#include "settings/Settings.h"
#include "workspace/WorkspaceHost.h"

// Set before the grid-mode tip is shown, so later calls in the same run return at once, whatever
// the answer was.
bool gridModeTipShown = false;

void showTip (juce::String key, const juce::String& text, juce::Component* parent)
{
    if (!key.endsWith ("Tip"))
        key << "Tip";

    auto& settings = userSettings();
    // Any nonzero stored value means the user asked earlier not to see this tip again.
    if (settings.getIntValue (key, 0) != 0)
        return;

    if (parent == nullptr && workspaceHost != nullptr)
        parent = workspaceHost->getDialogParent();

    const bool ok = dialogs().showOkCancelBox (Dialogs::Icon::info, "Kestrune Setlist Tip", text, "OK",
                                               "Don't show tip again", parent);
    // "Don't show tip again" is the box's cancel button, so only a false result stores the key.
    if (ok)
        return;

    settings.setValue (key, true);
    settings.saveIfNeeded();
}

void showGridModeTipOncePerRun()
{
    if (gridModeTipShown)
        return;

    gridModeTipShown = true;
    showTip ("gridmode",
             "Click the 'Grid Mode' button to display your show's contents as a grid of buttons. This mode is "
             "perfect for shows where you prefer to play songs in a random order. Toggle the button off to display "
             "an ordered setlist of songs.");
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the library and the views ask of the main window, which is built above them: switching
// the right-hand view, resetting every view after a library edit, importing files, and the
// parent of boxes that have none of their own. Message thread only.
class WorkspaceHost
{
public:
    virtual ~WorkspaceHost() = default;

    // 0 light-show list, 1 song editor (light show `id`), 2 set player (show `id`, -1 the one
    // it holds).
    virtual void switchView (int viewType, int id) = 0;
    virtual void refreshAll (bool showTrackLibrary) = 0;
    virtual void importFiles (const juce::Array<juce::File>& files) = 0;
    virtual juce::Component* getDialogParent() = 0;
};

// The main window while it exists, set and cleared by it; null in tests that build views alone.
extern WorkspaceHost* workspaceHost;

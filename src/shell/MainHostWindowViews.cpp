// The main window's operations on its content: which right-hand view is shown, the library
// panel and the timeline, the reset of every view after a library edit, the lighting design
// window and the tips.
#include "MainHostWindow.h"

#include "HorPanel.h"
#include "RightPanel.h"
#include "VertPanel.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GraphDocumentComponent.h"
#include "engine/PluginWindow.h"
#include "platform/Dialogs.h"
#include "settings/AppState.h"
#include "settings/Settings.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LightShowList.h"
#include "workspace/library/Tips.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/songeditor/SongEditor.h"
#include "workspace/songeditor/Timeline.h"

RightPanel* MainHostWindow::getRightPanel() const noexcept
{
    return contentPanel != nullptr ? contentPanel->getHorPanel()->getRightPanel() : nullptr;
}

void MainHostWindow::switchView (int viewType, int id)
{
    auto* views = getRightPanel();
    if (views == nullptr)
        return;

    switch (viewType)
    {
        case lightShowListView:
            if (views->lightShowList != nullptr)
                bringViewForward (*views->lightShowList, true);
            break;

        case songEditorView:
            // The song editor loads light show `id` between the timeline's return and its own
            // appearance; hidden before that, it does not take back the editing rights that
            // the load gives.
            if (views->songEditor != nullptr)
            {
                hideViews();
                contentPanel->setTimelineVisible (true);
                SongEditor::loadLightShow (id);
                showView (*views->songEditor);
            }
            break;

        case setPlayerView:
            // Id -1 stands for the show the set player holds; with none there, nothing at all
            // changes. The set player loads the show before it appears, and then takes the
            // timeline into its own panel.
            if (views->setPlayer != nullptr)
            {
                if (id == -1)
                    id = SetPlayer::getCurrentSetId();
                if (id == -1)
                    break;
                hideViews();
                contentPanel->setTimelineVisible (false);
                SetPlayer::loadSet (id);
                showView (*views->setPlayer);
                showGridModeTipOncePerRun();
            }
            break;

        default:
            break;
    }
}

void MainHostWindow::bringViewForward (juce::Component& view, bool timelineUnderViews)
{
    hideViews();
    contentPanel->setTimelineVisible (timelineUnderViews);
    showView (view);
}

void MainHostWindow::hideViews()
{
    auto* views = getRightPanel();
    for (auto* other : {views->songEditor, views->lightShowList, views->setPlayer})
        if (other != nullptr)
            other->setVisible (false);
}

void MainHostWindow::showView (juce::Component& view)
{
    view.setVisible (true);
    view.toFront (true);
}

void MainHostWindow::refreshAll (bool showTrackLibrary)
{
    // A tree item's own handler may be what asked for this refresh: rebuilding the trees now
    // would delete that item while its handler still runs.
    juce::MessageManager::callAsync (
        [window = juce::Component::SafePointer<MainHostWindow> (this)]
        {
            if (window != nullptr && !appQuitting)
                window->refreshLibraryTrees();
        });

    // An edit that left the show's song as the players hold it (a show renamed or made, a track
    // imported or moved that is not this song's) must not stop the show: the song plays on with
    // its light show, in the set player.
    const bool songPlaysOn = SetPlayer::keepsSongThroughLibraryEdit();
    if (!songPlaysOn)
    {
        Timeline::clearAudioFile();
        Timeline::unloadLightShow();
    }
    // No light show is left to edit, whichever view stays.
    Timeline::setReadOnly (true);

    if (lightShowListInstance != nullptr)
        lightShowListInstance->clearTrack();

    if (!songPlaysOn)
        FilePlayerProcessor::unloadBoth();

    if (showTrackLibrary)
    {
        if (libraryPanelInstance != nullptr)
            libraryPanelInstance->tabs->setCurrentTabIndex (0);
        if (!songPlaysOn)
            switchView (lightShowListView, -1);
    }

    // When the players are empty now, the set player puts its song back into them, so that
    // Play, SPACE and the footswitch still have the show's song to play; once the view is
    // settled, so that a set player left for the light-show list does so only when it is shown
    // again.
    SetPlayer::reloadAfterLibraryEdit (songPlaysOn);
}

void MainHostWindow::refreshLibraryTrees()
{
    if (libraryPanelInstance != nullptr)
        libraryPanelInstance->tabs->refreshTrees();
}

void MainHostWindow::toggleLibraryPanel()
{
    if (contentPanel == nullptr)
        return;

    auto* panel = contentPanel->getHorPanel();
    panel->setLibraryPanelShown (!panel->isLibraryPanelShown());
}

void MainHostWindow::toggleLightingEditorWindow (bool onlyBesideThisWindow)
{
    if (lightingEditorWindow != nullptr)
    {
        PluginWindow::closeAllCurrentlyOpenWindows();
        lightingEditorWindow = nullptr;
        return;
    }

    if (contentPanel == nullptr)
        return;

    auto node = contentPanel->getGraphComponent()->getGraph().getLightingPluginNode();
    if (node == nullptr)
        return;

    // Its frame's border too: a window manager draws the title bar outside the bounds.
    auto keepClear = getScreenBounds();
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            keepClear = (*frame).addedTo (keepClear);
    lightingEditorWindow = PluginWindow::getWindowFor (
        node.get(), keepClear, onlyBesideThisWindow ? PluginWindow::Where::onlyBeside : PluginWindow::Where::anywhere);
    if (lightingEditorWindow != nullptr)
        lightingEditorWindow->toFront (true);
}

void MainHostWindow::resetAllTips()
{
    if (!dialogs().showOkCancelBox (Dialogs::Icon::question, {},
                                    "This will re-enable all the 'Tip' windows displayed by the application.\n"
                                    "Do you want to continue?",
                                    "Yes", "No", nullptr))
        return;

    auto& settings = userSettings();

    juce::StringArray tipKeys;
    for (auto& key : settings.getAllProperties().getAllKeys())
        if (key.endsWith ("Tip"))
            tipKeys.add (key);

    for (auto& key : tipKeys)
        settings.removeValue (key);

    settings.saveIfNeeded();

    dialogs().showMessageBox (Dialogs::Icon::info, "Success", "All tips have been re-enabled");
}

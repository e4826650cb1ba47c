#pragma once

#include "datastore/LuxanCueModel.h"
#include "datastore/ShowMemoModel.h"
#include "engine/GraphEditorPanel.h"
#include "workspace/WorkspaceHost.h"

#include <juce_audio_utils/juce_audio_utils.h>

class VertPanel;
class RightPanel;
class LightingGraphHost;
class LightingStartup;
class MainWindowRemote;

// The main window. Its constructor is the program's start-up sequence and its destructor the
// end of shut-down. Everything here runs on the message thread, except
// handleIncomingMidiMessage, which the MIDI driver calls on its own thread.
class MainHostWindow final : public juce::DocumentWindow,
                             public juce::MenuBarModel,
                             public juce::ApplicationCommandTarget,
                             public juce::ChangeListener,
                             public juce::FileDragAndDropTarget,
                             public juce::KeyListener,
                             public juce::Timer,
                             public juce::MidiInputCallback,
                             public WorkspaceHost,
                             public PluginMenuProvider
{
public:
    MainHostWindow();
    ~MainHostWindow() override;

    static juce::String getVersionString();
    static juce::String getTitleWithVersion();

    // Sets mediaFolderPath from the setting "mediaFolder", storing the default folder on
    // first use. The folder itself is not created.
    static void resolveMediaFolder();

    void closeButtonPressed() override;

    // MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    // ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    // The graph editor's plug-in menu: the internal node types as items 1 to n, then the known
    // plug-ins under the framework's own item ids.
    void addPluginsToMenu (juce::PopupMenu&) override;
    const juce::PluginDescription* getChosenType (int menuItemId) override;

    // ChangeListener
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // KeyListener
    using juce::DocumentWindow::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;

    void timerCallback() override;
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;

    // Opens the library database; false leaves it closed (start-up then says so and goes on).
    // A file that is missing or cannot be opened ends the process.
    bool openDatabase();

    // True when the open library database at `path` is usable (upgrading an older one);
    // otherwise its box has been shown and the database is closed.
    bool checkDatabaseVersion (const juce::String& path);

    // The right-hand views.
    enum ViewType
    {
        lightShowListView = 0,
        songEditorView = 1,
        setPlayerView = 2
    };

    // Shows one right-hand view and hides the others: the light-show list, the song editor
    // editing light show `id`, or the set player playing show `id` (-1: the show it holds; with
    // none, nothing changes). The set player takes the timeline into its own panel; the other
    // two have it under the views. A view that does not exist is not shown; another type does
    // nothing.
    void switchView (int viewType, int id) override;

    // Resets every view after an edit that may have removed or changed what it shows: the
    // library trees (rebuilt from the message loop), the timeline, both players (emptied, not
    // looping) and the set player's timeline; with `showTrackLibrary` the track library and the
    // light-show list come to the front.
    void refreshAll (bool showTrackLibrary) override;

    // Resets every view, then imports the files that an audio format opens as one undo step,
    // behind a progress window with "Cancel".
    void importFiles (const juce::Array<juce::File>& files) override;
    // When an import is under way: stops it, keeping what it imported, and has the close button
    // pressed again once it has ended. False when there is none.
    bool endImportBeforeQuit();
    // Whether the component is the progress window of the import under way.
    static bool isImportProgress (const juce::Component*);

    juce::Component* getDialogParent() override { return this; }

    // Shows or hides the library panel; every run starts with it shown.
    void toggleLibraryPanel();

    // Opens the lighting controller's editor window, or closes every plug-in window when it is
    // open. At start-up it opens only where it hides nothing of this window.
    void toggleLightingEditorWindow (bool onlyBesideThisWindow = false);
    bool isLightingWindowPending() const noexcept { return openLightingWindowPending; }

    // Asks, then removes every setting whose key ends with "Tip" and saves at once.
    void resetAllTips();

    // The File menu's "Backup shows..." and "Restore from backup..." commands.
    void backupShows();
    void restoreFromBackup();

    // The command "Preferences...": runs the "Preferences" window modally, then stores the
    // audio device state and, when the lighting controller was switched, says that it takes a
    // restart.
    void showPreferences();

    // The command "Remote control...": runs the "Remote Control" window, in which the selected
    // remote-control actions learn the next MIDI note, controller or key.
    void showRemoteControlWindow();

    // Rebuilds the library's trees from the database.
    void refreshLibraryTrees();

    // "Import tracks...": a file chooser, then importFiles; the next chooser starts beside the
    // first file chosen.
    void chooseTracksToImport();

    // The show commands. Each needs the "Show Library" tab, and all but the first a show
    // selected in it; otherwise a box says so.
    void createNewShow();
    void renameSelectedShow();
    void copySelectedShow();
    void deleteSelectedShow();

    // The track commands, on the tracks selected in the "Track Library" tab. A folder name
    // that is not one folder of the media folder is refused before anything moves.
    void moveSelectedTracks();
    void deleteSelectedTracks();

    // Opens Documentation/Kestrune.pdf beside the program, or says that it is missing.
    void openUserManual();

    // The Edit menu, on the light show the song editor has open in the timeline.
    void copyTimelineObjects();
    void pasteTimelineObjects();
    void selectAllTimelineObjects();
    void setStartTimeFromPlayhead();
    void setEndTimeFromPlayhead();
    void undo();
    void redo();

    // "Export lightshow to MIDI file...": the light show shown in the timeline.
    void exportLightShowToMidiFile();

    // The Help menu's download page; a placeholder address of ours.
    static constexpr const char* downloadPageUrl = "https://www.kestrune.example/setlist/download";

    // The cues and memos of the last successful Copy. They name rows, which Paste reads as they
    // are then.
    std::vector<LuxanCueModel> copiedCues;
    std::vector<ShowMemoModel> copiedMemos;

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    VertPanel* getContentPanel() const noexcept { return contentPanel; }

private:
    void initialiseAudioDevice();
    void registerMidiInputCallbacks();
    void removeMidiInputCallbacks();
    void deleteContent();
    void warnIfTrackLibraryEmpty();
    void openMidiOutputs();
    void closeDatabase();

    RightPanel* getRightPanel() const noexcept;
    bool isCommandTicked (juce::CommandID) const;
    void performCommand (juce::CommandID);
    void showAboutBox();
    void showMidiChunkEditor();
    void openGraphDocument();
    void saveGraphDocument();
    int getSelectedShowId() const; // -1 when none
    bool isEditingLightShow() const;
    void reloadDatabaseViews();
    void bringViewForward (juce::Component& view, bool timelineUnderViews);
    void hideViews();
    void showView (juce::Component& view);

    // Finds, loads, checks and wires the lighting controller; any failure ends the process.
    void initGraph();

    juce::KnownPluginList knownPluginList;
    juce::VSTPluginFormat vstFormat;
    bool openLightingWindowPending = false;
    VertPanel* contentPanel = nullptr; // owned by the window as its content component
    juce::AudioDeviceManager deviceManager;
    juce::OwnedArray<juce::PluginDescription> internalTypes;
    juce::PluginDescription chosenKnownType; // what getChosenType last returned from the known list
    // After the device manager, so that they go first.
    std::unique_ptr<LightingGraphHost> lightingGraphHost;
    std::unique_ptr<LightingStartup> lightingStartup;
    std::unique_ptr<MainWindowRemote> remote;
    // Shows the tooltip of whatever the pointer rests on, such as a narrow button's label.
    juce::TooltipWindow tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainHostWindow)
};

// The main window, parent of every dialog; null before it is built and after it has gone.
extern MainHostWindow* mainWindowInstance;

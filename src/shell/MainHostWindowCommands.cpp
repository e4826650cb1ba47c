// The main window's commands: what each is called, its key and menu, and what it does; the
// menu bar, and the plug-in menu of the graph editor.
#include "MainHostWindow.h"

#include "CommandIds.h"
#include "HorPanel.h"
#include "PluginHostApp.h"
#include "VertPanel.h"
#include "engine/FilterGraph.h"
#include "engine/GraphDocumentComponent.h"
#include "engine/LightShowMidiExport.h"
#include "engine/PluginWindow.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "settings/AppState.h"
#include "settings/Settings.h"
#include "workspace/midieditor/MidiEventsWindow.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/songeditor/SongEditor.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

namespace
{
// One row of the command table, holding what getCommandInfo hands the command manager for one
// command; findCommand looks rows up by id.
struct CommandEntry
{
    juce::CommandID id;
    const char* name;
    const char* description;
    // The character is passed as an int key code together with the modifiers below.
    juce::juce_wchar key; // 0: no default key
    // juce::ModifierKeys flags; 0 means the bare key. That is why "Set start time" on S and "Save"
    // on Ctrl+S can both exist: they differ only in this field.
    int modifiers;
};

// Short names so that the table rows stay readable; the values go straight into juce::ModifierKeys
// in getCommandInfo.
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// In the order they are registered: where two commands share a key, the first one registered
// gets it, so the order is part of what the user gets.
// Ctrl+X belongs to "Cut", which does nothing, and "Exit" has no key: a reflexive Ctrl+X in the
// middle of a show must not end the program.
const CommandEntry commandTable[] = {
    {CommandIds::open, "Open...", "Opens a filter graph file", 'o', ctrl},
    {CommandIds::save, "Save", "Saves the current graph to a file", 's', ctrl},
    {CommandIds::undo, "Undo", "Undo the most recent edit", 'z', ctrl},
    {CommandIds::redo, "Redo", "Reverts the most recent undo", 'y', ctrl},
    {CommandIds::selectAll, "Select All", "Select all cues & memos in the song", 'a', ctrl},
    {CommandIds::cut, "Cut", "Cut the selected items to the clipboard", 'x', ctrl},
    {CommandIds::copy, "Copy", "Copy the selected items to the clipboard", 'c', ctrl},
    {CommandIds::paste, "Paste", "Paste the clipboard contents", 'v', ctrl},
    {CommandIds::setStartTime, "Set start time", "Set start point = current playhead point", 's', 0},
    {CommandIds::setEndTime, "Set end time", "Set end point = current playhead point", 'e', 0},
    {CommandIds::importTracks, "Import tracks...", "Imports audio files into the program", 'i', ctrl},
    {CommandIds::lyricsQuickImport, "Lyrics quick import...", "Quick import of text lyrics into the current lightshow",
     'l', ctrl},
    {CommandIds::exitProgram, "Exit", "", 0, 0},
    {CommandIds::followPlayback, "Follow playback", "Timeline follows the playback position", 'f', shift},
    {CommandIds::lightingDesign, "Lighting design...", "Opens the main lighting control window", 'd', shift},
    {CommandIds::midiChunkEditor, "MIDI chunk editor...", "Opens the MIDI chunk editor", 'm', shift},
    {CommandIds::preferences, "Preferences...", "", 'a', shift},
    {CommandIds::backupShows, "Backup shows...", "", 0, 0},
    {CommandIds::restoreFromBackup, "Restore from backup...", "", 0, 0},
    {CommandIds::exportLightShowToMidi, "Export lightshow to MIDI file...", "", 0, 0},
    {CommandIds::about, "About...", "", 0, 0},
    {CommandIds::readUserManual, "Read user manual...", "", 0, 0},
    {CommandIds::checkForUpdates, "Check for updates...", "", 0, 0},
    {CommandIds::deleteSelectedTracks, "Delete selected tracks...", "", 0, 0},
    {CommandIds::moveSelectedTracks, "Move selected tracks...", "", 0, 0},
    {CommandIds::newShow, "New show...", "", 0, 0},
    {CommandIds::deleteSelectedSongs, "Delete selected songs from show...", "", 0, 0},
    {CommandIds::deleteSelectedShow, "Delete selected show...", "", 0, 0},
    {CommandIds::copyShow, "Copy show...", "", 0, 0},
    {CommandIds::renameSelectedShow, "Rename selected show...", "", 0, 0},
    {CommandIds::autoZoom, "Auto zoom", "Show window resizes to keep selected song in view", 'z', shift},
    {CommandIds::showBankNames, "Show bank names in cues", "Display both bank and preset names in the waveform cues",
     'b', shift},
    {CommandIds::libraryPanel, "Library panel...", "Shows or hides the library panel", 'l', shift},
    {CommandIds::remoteControl, "Remote control...", "Opens the Remote Control window", 'r', shift},
    {CommandIds::resetAllTips, "Reset all tips...", "", 0, 0},
};

// A linear search of the table. It returns null for an id that is not in it, which perform uses to
// refuse a command it does not own and getCommandInfo uses to leave the info unfilled.
const CommandEntry* findCommand (juce::CommandID id)
{
    for (auto& entry : commandTable)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Any menuItems entry equal to 0 becomes a separator instead of a command item, so no command in
// the table may use the id 0.
constexpr juce::CommandID separator = 0;

// The menus' items in order; "Open...", "Save" and "Cut" are reached by their keys alone.
const std::vector<std::vector<juce::CommandID>> menuItems = {
    {CommandIds::preferences, separator, CommandIds::backupShows, CommandIds::restoreFromBackup, separator,
     CommandIds::exportLightShowToMidi, separator, CommandIds::exitProgram},
    {CommandIds::undo, CommandIds::redo, separator, CommandIds::selectAll, CommandIds::copy, CommandIds::paste,
     CommandIds::setStartTime, CommandIds::setEndTime},
    {CommandIds::importTracks, CommandIds::lyricsQuickImport, separator, CommandIds::moveSelectedTracks,
     CommandIds::deleteSelectedTracks},
    {CommandIds::newShow, CommandIds::renameSelectedShow, CommandIds::copyShow, separator,
     CommandIds::deleteSelectedSongs, CommandIds::deleteSelectedShow},
    {CommandIds::libraryPanel, CommandIds::lightingDesign, CommandIds::midiChunkEditor, CommandIds::remoteControl,
     separator, CommandIds::followPlayback, CommandIds::autoZoom, CommandIds::showBankNames},
    {CommandIds::checkForUpdates, CommandIds::readUserManual, CommandIds::resetAllTips, CommandIds::about},
};

// The framework numbers the items of a known-plug-in menu from this id.
constexpr int knownPluginMenuBase = 0x324503f4;
} // namespace

//==============================================================================
juce::StringArray MainHostWindow::getMenuBarNames()
{
    // These names match menuItems by index: "File" is row 0 and "Help" is row 5. A new menu needs
    // a name here and a row there, or getMenuForIndex returns an empty menu for it.
    return {"File", "Edit", "Tracks", "Shows", "View", "Help"};
}

juce::PopupMenu MainHostWindow::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    // addCommandItem needs a command manager, so without one every menu comes back empty. An index
    // outside menuItems does the same.
    if (commandManager == nullptr || topLevelMenuIndex < 0 || topLevelMenuIndex >= (int)menuItems.size())
        return menu;

    // For index 1 ("Edit") this adds Undo and Redo, a separator, then Select All, Copy, Paste and
    // the two trim commands; names, keys and ticks come from getCommandInfo.
    for (auto id : menuItems[(size_t)topLevelMenuIndex])
    {
        if (id == separator)
            menu.addSeparator();
        else
            menu.addCommandItem (commandManager, id);
    }
    return menu;
}

// Every item is a command item: the command manager has already carried it out.
void MainHostWindow::menuItemSelected (int, int) {}

void MainHostWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Any broadcast makes the menu bar rebuild its menus, so their items and ticks are read again.
    menuItemsChanged();
}

//==============================================================================
juce::ApplicationCommandTarget* MainHostWindow::getNextCommandTarget()
{
    // Null ends the chain here, so a command this window does not handle is not passed on to
    // another target.
    return nullptr;
}

void MainHostWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Registration follows table order, and that order decides which command keeps a key that two
    // of them share.
    for (auto& entry : commandTable)
        commands.add (entry.id);
}

void MainHostWindow::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* entry = findCommand (id))
    {
        // Every command goes in the one category "General", with no flags.
        info.setInfo (entry->name, entry->description, "General", 0);
        // Commands whose key is 0, such as "Exit", get no default keypress at all.
        if (entry->key != 0)
            info.addDefaultKeypress ((int)entry->key, juce::ModifierKeys (entry->modifiers));
        // The tick is recomputed each time the manager asks, so it follows state that other code
        // may have changed.
        info.setTicked (isCommandTicked (id));
    }
    // This is outside the test, so even an id that is not in the table is reported active.
    info.setActive (true);
}

bool MainHostWindow::isCommandTicked (juce::CommandID id) const
{
    // Once shut-down has begun the views may be gone.
    if (appQuitting)
        return false;

    // Each ticked command reads back the state that its branch in performCommand toggles. Commands
    // that are not toggles fall to the default and are never ticked.
    switch (id)
    {
        case CommandIds::followPlayback:
            return Timeline::isFollowPlayback();
        case CommandIds::lightingDesign:
            return lightingEditorWindow != nullptr;
        case CommandIds::autoZoom:
            return SetPlayer::getAutoZoom();
        case CommandIds::libraryPanel:
            // Until the content panel exists, the library panel reads as hidden.
            return contentPanel != nullptr && contentPanel->getHorPanel()->isLibraryPanelShown();
        case CommandIds::showBankNames:
            return showBankNamesSetting;
        default:
            return false;
    }
}

bool MainHostWindow::perform (const InvocationInfo& invocation)
{
    // False tells the command manager that this target did not handle the id.
    if (findCommand (invocation.commandID) == nullptr)
        return false;

    // While quitting, a table command is swallowed: it still reports true but runs nothing,
    // because the views it would touch may already be gone.
    if (!appQuitting)
        performCommand (invocation.commandID);
    return true;
}

// Most cases forward to a member of this window or to a static of a view. Only the bank-names
// toggle is handled inline.
void MainHostWindow::performCommand (juce::CommandID id)
{
    switch (id)
    {
        case CommandIds::open:
            openGraphDocument();
            break;
        case CommandIds::save:
            saveGraphDocument();
            break;
        case CommandIds::importTracks:
            chooseTracksToImport();
            break;
        case CommandIds::preferences:
            showPreferences();
            break;
        case CommandIds::about:
            showAboutBox();
            break;
        case CommandIds::followPlayback:
            Timeline::toggleFollowPlayback();
            break;
        case CommandIds::lightingDesign:
            toggleLightingEditorWindow();
            break;
        case CommandIds::backupShows:
            backupShows();
            break;
        case CommandIds::restoreFromBackup:
            restoreFromBackup();
            break;
        case CommandIds::deleteSelectedTracks:
            deleteSelectedTracks();
            break;
        case CommandIds::checkForUpdates:
            openWebPage (downloadPageUrl, this);
            break;
        case CommandIds::newShow:
            createNewShow();
            break;
        case CommandIds::deleteSelectedShow:
            deleteSelectedShow();
            break;
        case CommandIds::copyShow:
            copySelectedShow();
            break;
        case CommandIds::renameSelectedShow:
            renameSelectedShow();
            break;
        case CommandIds::exitProgram:
            closeButtonPressed();
            break;
        case CommandIds::readUserManual:
            openUserManual();
            break;
        case CommandIds::exportLightShowToMidi:
            exportLightShowToMidiFile();
            break;
        case CommandIds::midiChunkEditor:
            showMidiChunkEditor();
            break;
        case CommandIds::lyricsQuickImport:
            SongEditor::importLyrics();
            break;
        case CommandIds::undo:
            undo();
            break;
        case CommandIds::redo:
            redo();
            break;
        case CommandIds::copy:
            copyTimelineObjects();
            break;
        case CommandIds::paste:
            pasteTimelineObjects();
            break;
        case CommandIds::selectAll:
            selectAllTimelineObjects();
            break;
        case CommandIds::setStartTime:
            setStartTimeFromPlayhead();
            break;
        case CommandIds::setEndTime:
            setEndTimeFromPlayhead();
            break;
        case CommandIds::libraryPanel:
            toggleLibraryPanel();
            break;
        case CommandIds::moveSelectedTracks:
            moveSelectedTracks();
            break;
        case CommandIds::resetAllTips:
            resetAllTips();
            break;

        case CommandIds::showBankNames:
            // The setting is flipped, stored under "showBankNames" and then shown at once by
            // redrawing the timeline, so the cues gain or lose their bank names.
            showBankNamesSetting = !showBankNamesSetting;
            userSettings().setValue ("showBankNames", showBankNamesSetting);
            Timeline::refresh();
            break;

        case CommandIds::autoZoom:
            SetPlayer::toggleAutoZoom();
            break;
        case CommandIds::deleteSelectedSongs:
            SetPlayer::deleteSelectedSongs();
            break;

        case CommandIds::remoteControl:
            showRemoteControlWindow();
            break;

        // "Cut" is registered, so Ctrl+X reaches it, but it does nothing here, just like an id
        // this switch does not know.
        case CommandIds::cut:
        default:
            break;
    }
}

//==============================================================================
void MainHostWindow::openGraphDocument()
{
    // With no content panel there is no graph document to open.
    if (contentPanel == nullptr)
        return;

    auto& document = contentPanel->getGraphComponent()->getGraph();
    // A cancelled or failed save returns something other than savedOk and keeps the current graph.
    // The true argument asks for a message if loading fails.
    if (document.saveIfNeededAndUserAgrees() == juce::FileBasedDocument::savedOk)
        document.loadFromUserSpecifiedFile (true);
}

void MainHostWindow::saveGraphDocument()
{
    // Arguments: ask for a file name when the graph has none, and show a message if writing fails.
    if (contentPanel != nullptr)
        contentPanel->getGraphComponent()->getGraph().save (true, true);
}

void MainHostWindow::showAboutBox()
{
    dialogs().showMessageBox (Dialogs::Icon::none, getTitleWithVersion(),
                              "Copyright (c) Kestrune. All rights reserved.", "OK", nullptr);
}

void MainHostWindow::showMidiChunkEditor()
{
    // The chunk editor runs modally, above this window's top-level component.
    MidiEventsWindow::showModal (getTopLevelComponent());
}

void MainHostWindow::exportLightShowToMidiFile()
{
    // With no timeline or no wave editor, -1 is passed as the light-show id. The leading :: calls
    // the free function of the same name instead of this member, which would call itself.
    const auto* editor = timelineInstance != nullptr ? timelineInstance->waveEditor : nullptr;
    ::exportLightShowToMidiFile (editor != nullptr ? editor->lightShowId : -1);
}

//==============================================================================
void MainHostWindow::addPluginsToMenu (juce::PopupMenu& menu)
{
    // Ids start at 1 because a PopupMenu reports 0 when nothing was chosen. For example, three
    // internal types get ids 1, 2 and 3, and getChosenType maps id 2 back to index 1.
    for (int i = 0; i < internalTypes.size(); ++i)
        menu.addItem (i + 1, internalTypes.getUnchecked (i)->name, true, false);
}

const juce::PluginDescription* MainHostWindow::getChosenType (int menuItemId)
{
    // Ids 1 to n are the internal types added by addPluginsToMenu; anything else is tried against
    // the known-plug-in list.
    if (menuItemId >= 1 && menuItemId <= internalTypes.size())
        return internalTypes[menuItemId - 1];

    // getTypes gives a local array, so a pointer into it would dangle once this method returns.
    const auto known = knownPluginList.getTypes();
    // The subtraction is done in 64 bits so that an id far from the base cannot overflow. For
    // example, the base plus 2 gives index 2, the third known plug-in.
    const auto index = (juce::int64)menuItemId - knownPluginMenuBase;
    // Ids below the base give a negative index, and ids past the list's end fail the upper bound;
    // both end in null.
    if (index >= 0 && index < known.size())
    {
        // The description is copied into a member so that the returned pointer stays valid until
        // the next choice from the known list overwrites it.
        chosenKnownType = known.getReference ((int)index);
        return &chosenKnownType;
    }
    // Null means the id matched neither an internal type nor a known plug-in.
    return nullptr;
}

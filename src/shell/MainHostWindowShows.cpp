// The main window's commands that change the track and show libraries: audio files dropped on
// the window or chosen to import, new, renamed, copied and deleted shows, moved and deleted
// tracks; and the user manual.
#include "MainHostWindow.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/MediaFolder.h"
#include "datastore/SetModel.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/PlatformPaths.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/SetsTree.h"
#include "workspace/setplayer/SetPlayer.h"

namespace
{
// Index of the track library tab. currentLibraryTab also reports this index when no library panel
// exists.
constexpr int trackLibraryTab = 0;

// A format reader is created to see whether the file opens as audio; the unique_ptr deletes it
// again immediately.
bool canReadAudio (const juce::File& file)
{
    return std::unique_ptr<juce::AudioFormatReader> (audioFormatManager.createReaderFor (file)) != nullptr;
}

// With no library panel, the track tab is reported, so show commands say no show is selected and
// track commands fall through to getSelectedTrackIds.
int currentLibraryTab()
{
    return libraryPanelInstance != nullptr ? libraryPanelInstance->tabs->getCurrentTabIndex() : trackLibraryTab;
}

void showBox (Dialogs::Icon icon, const juce::String& title, const juce::String& message)
{
    // Every box made here has a single OK button and sits over the main window.
    dialogs().showMessageBox (icon, title, message, "OK", mainWindowInstance);
}

// Only builds the request; the caller runs it. OK gives 1 and Cancel gives 0, so callers go on
// only on 1. The "Name" and "Folder" keys are what getTextValue reads back afterwards.
Dialogs::AlertRequest showNameRequest (const juce::String& title, const juce::String& name, const juce::String& folder)
{
    Dialogs::AlertRequest request;
    request.title = title;
    request.textFields.push_back ({"Name", name, "Name"});
    request.textFields.push_back ({"Folder", folder, "Folder (optional)"});
    request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};
    request.parent = mainWindowInstance;
    return request;
}

// True when a show command may go on; otherwise the box has said why.
bool showSelectedOrSay (int showId)
{
    // Both conditions must hold: a tab other than the track library is current, and a show is
    // selected. Tab 1 with show 7 passes; tab 0 with show 7, or tab 1 with -1, raises the box.
    if (currentLibraryTab() != trackLibraryTab && showId != -1)
        return true;

    showBox (Dialogs::Icon::none, "No show selected", "Please select a show in 'Show Library' first");
    return false;
}

std::vector<int> selectedTracksOrSay (Dialogs::Icon icon)
{
    // Selected tracks count only while the track tab is current; on another tab the list is empty,
    // so the box appears even if tracks were selected there earlier.
    auto ids = currentLibraryTab() == trackLibraryTab ? getSelectedTrackIds() : std::vector<int>();
    if (ids.empty())
        showBox (icon, "No tracks selected", "Please select one or more tracks in 'Track Library' first");
    return ids;
}

// The number of show songs that play one of the track's light shows.
int songsUsing (const AudioFileModel& track)
{
    // Adds up the use counts of all the track's light shows: two light shows used 2 and 1 times
    // give 3.
    int uses = 0;
    for (auto& lightShow : track.getLightShows())
        uses += lightShow.getUseCount();
    return uses;
}
} // namespace

//==============================================================================
bool MainHostWindow::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The drag is accepted if at least one path opens as audio, and an empty list gives false; the
    // drop still passes every path, readable or not, on to importFiles.
    for (auto& path : files)
        if (canReadAudio (juce::File (path)))
            return true;
    return false;
}

void MainHostWindow::filesDropped (const juce::StringArray& files, int, int)
{
    juce::Array<juce::File> dropped;
    for (auto& path : files)
        dropped.add (juce::File (path));
    importFiles (dropped);
}

void MainHostWindow::chooseTracksToImport()
{
    // "fileChooserDir" holds the full path of the first file chosen last time; if it is empty, the
    // chooser starts in the documents folder.
    auto& settings = userSettings();
    const auto lastChosen = settings.getValue ("fileChooserDir", {});

    Dialogs::ChooserRequest request;
    request.mode = Dialogs::ChooserMode::openFiles;
    request.title = "Choose an audio file...";
    request.initialLocation = lastChosen.isNotEmpty()
                                  ? juce::File (lastChosen)
                                  : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    request.patterns = "*.*";

    const auto chosen = dialogs().chooseFiles (request);
    // A cancelled or empty choice imports nothing and leaves the stored path as it was.
    if (chosen.isEmpty())
        return;

    importFiles (chosen);
    // Stored only after importFiles returns, which may be before the files are imported if another
    // import is under way and this one waits its turn.
    settings.setValue ("fileChooserDir", chosen.getFirst().getFullPathName());
}

//==============================================================================
int MainHostWindow::getSelectedShowId() const
{
    // Gives -1 without a library panel, the same value showSelectedOrSay treats as no selection.
    if (libraryPanelInstance == nullptr)
        return -1;

    return libraryPanelInstance->tabs->setsTree->getSelectedShowId();
}

void MainHostWindow::createNewShow()
{
    // A new show needs only the show tab to be current; no show has to be selected.
    if (currentLibraryTab() == trackLibraryTab)
    {
        showBox (Dialogs::Icon::none, "New Show...", "Please switch to the 'Show Library' tab first");
        return;
    }

    auto request = showNameRequest ("Enter the new show name:", {}, {});
    if (dialogs().runAlertWindow (request) != 1)
        return;

    const auto name = request.getTextValue ("Name");
    // Only the name is required; an empty folder is passed to create as it is.
    if (name.isEmpty())
    {
        showBox (Dialogs::Icon::none, "No name entered", "Please type a valid show name");
        return;
    }

    SetModel().create (name, request.getTextValue ("Folder"));
    // false keeps the current tab and view.
    refreshAll (false);
}

void MainHostWindow::renameSelectedShow()
{
    const int showId = getSelectedShowId();
    if (!showSelectedOrSay (showId))
        return;

    SetModel show (showId);
    auto request = showNameRequest ("Edit show name:", show.getString ("Name"), show.getString ("Folder"));
    if (dialogs().runAlertWindow (request) != 1)
        return;

    auto* database = KeDatabase::getInstance();
    // Both fields change inside one undoable action, so a single undo restores the old name and
    // the old folder together.
    database->beginUndoableAction ("Edit Show Name");
    show.setString ("Name", request.getTextValue ("Name"));
    show.setString ("Folder", request.getTextValue ("Folder"));
    database->endUndoableAction();

    refreshAll (false);
}

void MainHostWindow::copySelectedShow()
{
    const int showId = getSelectedShowId();
    if (!showSelectedOrSay (showId))
        return;

    const SetModel show (showId);
    // The suggested name is the original's name with " (copy)" added, in the original's folder.
    auto request = showNameRequest ("Enter details of the new copied show:", show.getString ("Name") + " (copy)",
                                    show.getString ("Folder"));
    if (dialogs().runAlertWindow (request) != 1)
        return;

    SetModel().copyAs (showId, request.getTextValue ("Name"), request.getTextValue ("Folder"));
    refreshAll (false);
}

void MainHostWindow::deleteSelectedShow()
{
    const int showId = getSelectedShowId();
    if (!showSelectedOrSay (showId))
        return;

    if (!dialogs().showOkCancelBox (Dialogs::Icon::none, "Delete show...",
                                    "Do you really want to delete the selected show?", "Yes", "No", nullptr))
        return;

    // The show is deleted before the set player is unloaded and the trees are refreshed.
    SetModel (showId).deleteSet();
    // Whichever show it holds: its songs may have been the deleted show's.
    SetPlayer::unloadSet();
    refreshAll (false);
}

//==============================================================================
void MainHostWindow::moveSelectedTracks()
{
    const auto trackIds = selectedTracksOrSay (Dialogs::Icon::none);
    if (trackIds.empty())
        return;

    Dialogs::AlertRequest request;
    request.title = "Move selected tracks to folder:";
    request.textFields.push_back ({"Folder name", {}, {}});
    request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};
    request.parent = this;
    // Cancelling still refreshes with the track tab shown; the refusals below and the final "No"
    // return without a refresh.
    if (dialogs().runAlertWindow (request) != 1)
    {
        refreshAll (true);
        return;
    }

    const auto folderName = request.getTextValue ("Folder name");
    // An empty name is refused before the validity check runs.
    if (folderName.isEmpty())
    {
        showBox (Dialogs::Icon::none, "Folder name empty", "Please specify a folder name!");
        return;
    }

    // The name becomes part of a path, and moving removes the folders it empties: a name that
    // reaches outside the media folder could move tracks, and delete folders, anywhere.
    if (!isValidMediaFolderName (folderName))
    {
        showBox (Dialogs::Icon::warning, "Invalid folder name",
                 "'" + folderName +
                     "' cannot be used as a folder of the Kestrune Setlist media folder.\n\n"
                     "A folder name cannot contain '/' or '\\' and cannot be '.' or '..'.");
        return;
    }

    // The count in the message is the number of selected tracks, for example "About to move 4
    // tracks".
    if (!dialogs().showOkCancelBox (Dialogs::Icon::none, "Move track...",
                                    "About to move " + juce::String ((int)trackIds.size()) +
                                        " tracks into a new folder. This will not affect your existing lightshows "
                                        "or sets. Proceed?",
                                    "Yes", "No", nullptr))
        return;

    for (int id : trackIds)
        AudioFileModel (id).moveToFolder (folderName);

    refreshAll (true);
}

void MainHostWindow::deleteSelectedTracks()
{
    const auto trackIds = selectedTracksOrSay (Dialogs::Icon::info);
    if (trackIds.empty())
        return;

    // One track gets its own wording; 3 tracks give "About to delete 3 tracks".
    const auto title = trackIds.size() == 1 ? juce::String ("About to delete one track")
                                            : "About to delete " + juce::String ((int)trackIds.size()) + " tracks";
    if (!dialogs().showOkCancelBox (
            Dialogs::Icon::question, title,
            "This will permanently delete the selected tracks and associated lightshow designs. You may want to "
            "backup your shows (from the File menu) before proceeding!\n\nDo you want to continue with the delete?",
            "Yes", "No", nullptr))
        return;

    // After the general confirmation, every track that is in use asks again, and "No" skips only
    // that track. For example, with three tracks selected and the second used twice, one extra box
    // says "used in 2 shows", and the other two tracks are deleted without asking.
    for (int id : trackIds)
    {
        AudioFileModel track (id);
        if (const int uses = songsUsing (track); uses > 0)
        {
            const auto name = track.getDisplayName();
            const auto message = uses == 1
                                     ? "The track '" + name + "' is used in a show. Do you really want to delete it?"
                                     : "The track '" + name + "' is used in " + juce::String (uses) +
                                           " shows. Do you really want to delete it?";
            if (!dialogs().showOkCancelBox (Dialogs::Icon::warning, "'" + name + "' is in use", message, "Yes", "No",
                                            nullptr))
                continue;
        }
        track.deleteTrack();
    }

    // Runs even when every track was skipped.
    refreshAll (true);
}

//==============================================================================
void MainHostWindow::openUserManual()
{
    // The manual is looked for relative to the executable's folder. A missing file and a file the
    // launcher fails to open both end in the same warning.
    const auto manual = PlatformPaths::executableFolder().getChildFile ("Documentation/Kestrune.pdf");
    if (manual.existsAsFile() && launcher().openDocument (manual))
        return;

    dialogs().showMessageBox (Dialogs::Icon::warning, "Manual not found!",
                              "Failed to open the user manual.\nPlease reinstall Kestrune Setlist", "OK", nullptr);
}

// The main window's steps that reach the library database and the MIDI outputs.
#include "MainHostWindow.h"

#include "MidiOutputStartup.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"
#include "datastore/TrackImport.h"
#include "platform/Dialogs.h"

bool MainHostWindow::openDatabase()
{
    return LibraryDatabaseCheck::openAndCheck (LibraryDatabaseCheck::libraryPath(), this);
}

bool MainHostWindow::checkDatabaseVersion (const juce::String& path)
{
    return LibraryDatabaseCheck::checkDatabaseVersion (path, this);
}

void MainHostWindow::closeDatabase()
{
    KeDatabase::getInstance()->close();
}

void MainHostWindow::warnIfTrackLibraryEmpty()
{
    if (!KeDatabase::getInstance()->searchAudioFiles ({}).empty())
        return;

    dialogs().showMessageBox (Dialogs::Icon::info, "Track library is empty",
                              "Drag your audio files into the library (or use 'Tracks > Import tracks...')", "OK",
                              this);
}

void MainHostWindow::openMidiOutputs()
{
    startMidiOutputServer (deviceManager, this);
}

void MainHostWindow::importFiles (const juce::Array<juce::File>& files)
{
    refreshAll (true);

    juce::StringArray paths;
    for (auto& file : files)
        paths.add (file.getFullPathName());
    importAudioFileBatch (paths);
}

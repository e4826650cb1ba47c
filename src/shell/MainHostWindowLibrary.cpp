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

namespace
{
// A modal window with a bar while an import copies its files: the window goes on (the show's
// screen, its timers) but takes no pointer or keys meant for the library being changed.
class ImportProgress
{
public:
    explicit ImportProgress (juce::Component* parent)
        : window ("Importing tracks", {}, juce::MessageBoxIconType::NoIcon, parent)
    {
        window.addProgressBarComponent (proportion);
        window.enterModalState (true);
    }

    ~ImportProgress() { window.exitModalState (0); }

    void show (int done, int total, const juce::String& path)
    {
        proportion = total > 0 ? (double)done / total : 0.0;
        window.setMessage (juce::File (path).getFileName() + " (" + juce::String (done + 1) + " of " +
                           juce::String (total) + ")");
    }

private:
    double proportion = 0.0;
    juce::AlertWindow window;
};

bool importRunning = false;
} // namespace

void MainHostWindow::importFiles (const juce::Array<juce::File>& files)
{
    // The window goes on during an import, so a second drop can come: it waits its turn.
    if (importRunning)
    {
        juce::Component::SafePointer<MainHostWindow> window (this);
        juce::Timer::callAfterDelay (250,
                                     [window, files]
                                     {
                                         if (window != nullptr)
                                             window->importFiles (files);
                                     });
        return;
    }
    const juce::ScopedValueSetter<bool> running (importRunning, true);

    refreshAll (true);

    juce::StringArray paths;
    for (auto& file : files)
        paths.add (file.getFullPathName());

    ImportProgress progress (this);
    importAudioFileBatch (paths,
                          [&] (int done, int total, const juce::String& path) { progress.show (done, total, path); });
}

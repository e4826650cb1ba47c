// The main window's steps that reach the library database and the MIDI outputs.
#include "MainHostWindow.h"

#include "MidiOutputStartup.h"

#include "datastore/AudioFileModel.h"
#include "datastore/ImportRun.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"
#include "datastore/TrackImport.h"
#include "platform/Dialogs.h"
#include "settings/AppState.h"

bool MainHostWindow::openDatabase()
{
    if (!LibraryDatabaseCheck::openAndCheck (LibraryDatabaseCheck::libraryPath(), this))
        return false;

    // An import ended by a kill or a power cut left copies that the library never names.
    ImportRun::removeCopiesOfAnUnfinishedImport();
    return true;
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
// The window of an import under way: a bar, the file being copied and "Cancel" (or Escape),
// which stops the import in the middle of that file. It is modal, so that nothing edits the
// library meanwhile, but it is no box the remote control waits on: the show goes on under it.
class ImportProgress
{
public:
    ImportProgress (juce::Component* parent, ImportRun& r)
        : window ("Importing tracks", {}, juce::MessageBoxIconType::NoIcon, parent), run (r)
    {
        window.addProgressBarComponent (proportion);
        window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The button would close the window at once; it stays up until the import has ended.
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getName() == "Cancel")
                button->onClick = [this] { cancel(); };

        window.enterModalState (true);
    }

    ~ImportProgress() { window.exitModalState (0); }

    void show (int done, int total, const juce::String& path)
    {
        proportion = total > 0 ? (double)done / total : 0.0;
        window.setMessage (juce::File (path).getFileName() + " (" + juce::String (done + 1) + " of " +
                           juce::String (total) + ")");
    }

    void cancel()
    {
        run.requestStop();
        window.setMessage ("Cancelling...");
    }

    juce::AlertWindow window;

private:
    double proportion = 0.0;
    ImportRun& run;
};

ImportProgress* importUnderWay = nullptr;
bool quitWhenImportEnds = false;
} // namespace

void MainHostWindow::importFiles (const juce::Array<juce::File>& files)
{
    if (quitWhenImportEnds || appQuitting)
        return;

    // The window goes on during an import, so a second drop can come: it waits its turn.
    if (importUnderWay != nullptr)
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

    refreshAll (true);

    juce::StringArray paths;
    for (auto& file : files)
        paths.add (file.getFullPathName());

    {
        ImportRun run;
        ImportProgress progress (this, run);
        const juce::ScopedValueSetter<ImportProgress*> underWay (importUnderWay, &progress);
        importAudioFileBatch (
            paths, run, [&] (int done, int total, const juce::String& path) { progress.show (done, total, path); });
    }

    // The close button came during the import: the program ends now, once the handler that
    // started the import (a drop on a view that goes with the window) has returned.
    if (quitWhenImportEnds)
    {
        juce::Component::SafePointer<MainHostWindow> window (this);
        juce::MessageManager::callAsync (
            [window]
            {
                quitWhenImportEnds = false;
                if (window != nullptr)
                    window->closeButtonPressed();
            });
    }
}

bool MainHostWindow::endImportBeforeQuit()
{
    if (importUnderWay == nullptr)
        return false;

    quitWhenImportEnds = true;
    importUnderWay->cancel();
    return true;
}

bool MainHostWindow::isImportProgress (const juce::Component* component)
{
    return importUnderWay != nullptr && component == &importUnderWay->window;
}

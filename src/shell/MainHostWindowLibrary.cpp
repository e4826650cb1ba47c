// The main window's steps that reach the library database and the MIDI outputs.
#include "MainHostWindow.h"

#include "MidiOutputStartup.h"

#include "platform/Dialogs.h"

bool MainHostWindow::openDatabase()
{
    return false;
}

void MainHostWindow::closeDatabase()
{
}

void MainHostWindow::warnIfTrackLibraryEmpty()
{
    dialogs().showMessageBox (Dialogs::Icon::info, "Track library is empty",
                              "Drag your audio files into the library (or use 'Tracks > Import tracks...')", "OK",
                              this);
}

void MainHostWindow::openMidiOutputs()
{
    startMidiOutputServer (deviceManager, this);
}

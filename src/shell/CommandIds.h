#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The identifiers of the main window's commands. The numbers are stored in users' key mappings
// and must never change; the gaps belong to commands that no longer exist.
namespace CommandIds
{
enum : juce::CommandID
{
    open = 0x30000,
    save = 0x30001,
    importTracks = 0x30003,
    preferences = 0x30004,
    about = 0x30005,
    followPlayback = 0x30006,
    lightingDesign = 0x30007,
    backupShows = 0x30008,
    restoreFromBackup = 0x30009,
    deleteSelectedTracks = 0x3000a,
    checkForUpdates = 0x3000b,
    newShow = 0x3000c,
    deleteSelectedShow = 0x3000d,
    copyShow = 0x3000e,
    renameSelectedShow = 0x3000f,
    exitProgram = 0x30010,
    readUserManual = 0x30011,
    exportLightShowToMidi = 0x30012,
    midiChunkEditor = 0x30013,
    lyricsQuickImport = 0x30014,
    undo = 0x30015,
    redo = 0x30016,
    cut = 0x30017,
    copy = 0x30018,
    paste = 0x30019,
    deleteSelectedSongs = 0x3001a,
    selectAll = 0x3001b,
    setStartTime = 0x3001e,
    setEndTime = 0x3001f,
    autoZoom = 0x30020,
    libraryPanel = 0x30021,
    remoteControl = 0x30022,
    moveSelectedTracks = 0x30023,
    showBankNames = 0x30026,
    resetAllTips = 0x30027
};
} // namespace CommandIds

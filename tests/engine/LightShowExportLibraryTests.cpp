// The export of a light show stored in the library, through the controller's table.
#include "engine/LightShowMidiExport.h"

#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibrarySchema.h"
#include "datastore/LightShowModel.h"
#include "engine/LightingHost.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace
{
// A controller table with fixed lists: banks "Wash" and "Back", "Wash" holding Off, Red, Blue.
int numBanks()
{
    return 2;
}
const char* bankName (int i)
{
    return i == 0 ? "Wash" : "Back";
}
// Only "Wash" has presets; "Back" and any other bank report none.
int numPresets (const char* bank)
{
    return std::string (bank) == "Wash" ? 3 : 0;
}
const char* presetName (const char*, int i)
{
    static const char* const names[] = {"Off", "Red", "Blue"};
    // The bank is ignored and i indexes the three names directly, so i must stay within 0 to 2,
    // the range numPresets gives for "Wash": "Off" is 0, "Red" 1, "Blue" 2.
    return names[i];
}

LightingControlTable fixedTable()
{
    // Value-initialised, so any member of the table not assigned below stays null.
    LightingControlTable table{};
    table.getNumBanks = numBanks;
    table.getBankName = bankName;
    table.getNumPresets = numPresets;
    table.getPresetName = presetName;
    return table;
}

struct StoredLightShowExport : ::testing::Test
{
    ScriptedDialogs dialogs;
    LightingControlTable table = fixedTable();
    juce::File folder = makeTemporaryFolder ("kestrune-light-show-export");

    StoredLightShowExport()
    {
        folder.createDirectory();
        auto dbFile = folder.getChildFile ("Kestrune.db");

        // The library file gets the schema and one AudioFiles row through sqlite directly, and is
        // closed before KeDatabase opens the same file, so each test starts from a library with
        // one audio file and no light shows.
        sqlite3* db = nullptr;
        sqlite3_open (dbFile.getFullPathName().toRawUTF8(), &db);
        sqlite3_exec (db, libraryDatabaseSchemaSql, nullptr, nullptr, nullptr);
        sqlite3_exec (db, "INSERT INTO AudioFiles(Name, Path) VALUES('Opener', 'Folder/Opener.wav')", nullptr, nullptr,
                      nullptr);
        sqlite3_close (db);

        EXPECT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
        // The export reads the controller's lists through this global; here it points at the
        // fixture's own table, which lives as long as the test.
        lightingControlTable = &table;
    }

    ~StoredLightShowExport() override
    {
        // Cleared first, so the global never points at the member table once that is destroyed.
        lightingControlTable = nullptr;
        KeDatabase::deleteInstance();
        folder.deleteRecursively();
    }
};
} // namespace

TEST_F (StoredLightShowExport, NoLightShowLoadedSaysSo)
{
    // -1 names no stored light show, so the warning is the only dialog.
    exportLightShowToMidiFile (-1);

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[0].title, "No lightshow loaded");
    EXPECT_EQ (dialogs.shown()[0].message, "Please load a lightshow first");
}

TEST_F (StoredLightShowExport, TheStoredCuesAndTempoBecomeTheFile)
{
    LightShowModel lightShow;
    lightShow.create (1, "Main", "Club", "", 90.0f);
    ASSERT_NE (lightShow.getId(), 0);
    // "Red" at 10 s is stored before "Blue" at 0 s, so the order in the file comes from the cue
    // times, not from the order of storing.
    LuxanCueModel().create (lightShow.getId(), 10.0f, 0.0f, 0.5f, 0.25f, "Wash", "Red");
    LuxanCueModel().create (lightShow.getId(), 0.0f, 0.0f, 0.5f, 0.25f, "Wash", "Blue");

    auto target = folder.getChildFile ("main.mid");
    // The save chooser is answered with the target, so the export writes there and then reports
    // that it finished.
    dialogs.answerChooser ({target});
    exportLightShowToMidiFile (lightShow.getId());

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Export lightshow to MIDI file...", "Export finished"}));

    juce::MidiFile file;
    juce::FileInputStream stream (target);
    ASSERT_TRUE (file.readFrom (stream));
    auto& track = *file.getTrack (0);

    ASSERT_TRUE (track.getEventPointer (0)->message.isTempoMetaEvent());
    // 90 BPM: 60 / 90 = 0.6667 s per quarter note.
    EXPECT_NEAR (track.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.666666, 1e-6); // 90 BPM

    // Channel 16 carries the preset as a note: its index in the fixed list, "Red" 1 and "Blue" 2.
    std::vector<std::pair<int, int>> presetNotes; // tick, note
    for (auto* event : track)
        if (event->message.isNoteOn() && event->message.getChannel() == 16)
            presetNotes.push_back ({juce::roundToInt (event->message.getTimeStamp()), event->message.getNoteNumber()});

    // In time order: "Blue" at 0 s, then "Red" at 10 s = 10 x 1.5 beats x 960 ticks.
    EXPECT_EQ (presetNotes, (std::vector<std::pair<int, int>>{{0, 2}, {14400, 1}}));
}

#pragma once

#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "shell/backup/BackupCommands.h"
#include "shell/backup/TaskProgress.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Progress and status as a task reported them.
class RecordingProgress final : public TaskProgress
{
public:
    void setProgress (double proportion) override { progress.push_back (proportion); }
    void setStatusMessage (const juce::String& message) override { statuses.add (message); }

    std::vector<double> progress;
    juce::StringArray statuses;
};

// One entry of an archive as Python's zipfile reads it.
struct ListedEntry
{
    std::string name;
    int method = -1;
    long long size = -1;
    bool zip64 = false;
    bool utf8 = false;
    std::string dateTime; // "YYYY-MM-DD hh:mm:ss"
};

// The entries of an archive, listed by an independent reader; fails the test when the reader
// cannot read it or finds a bad CRC.
std::vector<ListedEntry> listWithPython (const juce::File& archive);

using Snapshot = std::map<std::string, std::string>; // path below the test folder -> bytes

// The paths that two snapshots do not agree on, for a failure's message.
std::string differences (const Snapshot& a, const Snapshot& b);

// A library in a temporary folder laid out as installed: the program's folder with the
// database, a data folder with the media folder, and a folder for backups. Boxes are scripted;
// the commands run their tasks in place and ask a settable free-space figure.
class BackupFixture : public testing::Test
{
protected:
    BackupFixture();
    ~BackupFixture() override;

    // A track row with the stored path, and a media file at the track's full path holding the
    // bytes (none when `bytes` is null). Its id.
    int addTrack (const std::string& name, const std::string& path, const char* bytes);

    // An archive of the given entries in order, written by the program's writer.
    juce::File writeArchive (const juce::String& fileName, const std::vector<std::pair<juce::String, std::string>>&);

    // Every file below the program's and the data folder with its bytes, but for the kept
    // database that a restore leaves behind.
    Snapshot snapshot() const;

    BackupCommands commands();

    // Backs the library up through the command into the backups folder.
    juce::File backUp (const juce::String& fileName = "show.kxq");

    // Answers the restore's warning and file dialog with the file and runs it.
    void restore (const juce::File& backup);

    juce::String lastTitle() const { return dialogs.shown().empty() ? juce::String() : dialogs.shown().back().title; }
    juce::String lastMessage() const
    {
        return dialogs.shown().empty() ? juce::String() : dialogs.shown().back().message;
    }

    juce::File root, programFolder, dataFolder, media, backups, dbFile;
    ScriptedDialogs dialogs;
    juce::int64 freeBytes = std::numeric_limits<juce::int64>::max();
    bool askTheVolumes = false; // the free space of the real volumes instead of freeBytes
    std::function<void()> beforeRestoreChange;
    std::function<bool (const juce::String& path)> checkDatabase; // the program's check when empty
    juce::Array<juce::File> spaceAskedFor;
    int refreshes = 0;
    RecordingProgress taskProgress;
};

std::string readBytes (const juce::File&);

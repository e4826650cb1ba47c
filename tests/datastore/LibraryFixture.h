#pragma once

#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

class DbObserver;

// A library in a temporary folder, with every box recorded. The database is closed and its
// instance deleted at the end.
class LibraryFixture : public testing::Test
{
protected:
    LibraryFixture();
    ~LibraryFixture() override;

    // Writes a fresh library and opens it.
    void openFreshLibrary();

    // Rows of a query on the open library's file.
    Rows rows (const std::string& sql) const { return queryRows (dbFile, sql); }

    // Rows of a query through the program's own connection (which alone sees the undo logs).
    static Rows programRows (const juce::String& sql);

    // Every row of every table that undo and redo replay, in row-id order, and the MIDI
    // messages without their ids (which nothing refers to).
    Rows dumpLibrary() const { return dumpLibraryOf (dbFile); }
    static Rows dumpLibraryOf (const juce::File& file);

    // A track with the given name, made with the test's own SQL; its id.
    int addTrack (const std::string& name);

    juce::File folder;
    juce::File dbFile;
    ScriptedDialogs dialogs;
};

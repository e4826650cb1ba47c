#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace juce
{
class Component;
}

// Puts the library database in its folder before it is opened at start-up.
//
// The library lives in the user's data folder. Earlier versions kept it beside the program,
// where a clean build or a new installation deleted it: a library found there, and none in the
// data folder, is moved, with its upgrade copy (".backup") and the copy a restore keeps
// ("Kestrune.db2"). So is one found there when the data folder's holds nothing of the user's
// (the empty library of another build's first start). A restore that an earlier version left
// half done beside the program is finished or undone first, by its own journal, and a
// transaction that it was killed in is rolled back by SQLite in place. Each file is copied
// under a temporary name, checked byte for byte against the original on the disk and renamed
// into place, the database last; the originals are deleted only after that. A move cut short
// at any step leaves a whole library in one place or the other, and the next start goes on from
// there: a library beside the program that matches the moved one byte for byte is what such a
// move left behind.
//
// Places are told apart by the file they are, not by their names: a data folder that is a link
// to the program's folder (or the other way) holds one library, which stays where it is. A
// library that belongs to another user (a start as root in the user's build folder) is never
// moved or deleted: without a library of this user's own it is used where it is, and a box
// says whose it is.
//
// With no library anywhere, the empty one that the installation supplies is copied in: the
// program never makes one from nothing. When it cannot be, a box names the folder and why, and
// the process ends.
//
// Message thread, before the library database is opened.
class LibraryLocation
{
public:
    LibraryLocation (const juce::File& libraryFolder, const juce::File& formerFolder, const juce::File& suppliedLibrary,
                     const juce::File& mediaFolder);

    // Settles the library, showing a box when it moved or when an older one stays behind, and
    // deals with a restore cut short. The folder whose library is to be used this time: the
    // former one when the library there could not be moved.
    juce::File settle (juce::Component* parent);
    // After settle: false while a restore's undo still to be finished would replace the library
    // in use, which must then stay closed (a box has said why).
    bool libraryMayOpen() const { return mayOpen; }

    // Called before each change on the disk. Tests end the process there to see what a kill
    // at that point leaves.
    std::function<void()> beforeEachChange;

private:
    void changing() const;
    std::optional<juce::File> settleFormer (juce::Component* parent);
    void noteAnotherLibrary (const juce::String& whose, juce::Component* parent) const;
    bool placeCopy (const juce::File& source, const juce::File& target);
    bool move();
    bool removeFormer() const;
    void finishMove (juce::Component* parent) const;
    void supply (juce::Component* parent);

    juce::File libraryFolder, formerFolder, suppliedLibrary, mediaFolder;
    juce::File library, former;
    bool mayOpen = true;
};

// The same with the program's own folders (the library folder, the executable's for earlier
// versions, the supplied library in the installation's folder), before the library is opened.
// PlatformPaths::libraryFolder then names the folder to use this time. False when the library
// must stay closed this time.
bool settleLibraryLocation (juce::Component* parent);

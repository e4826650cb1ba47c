#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The syncs and renames that the code under test makes, in order, each with the path it acted
// on; chosen syncs can be made to fail as a failing disk makes them fail. While a recorder lives,
// every fsync, fdatasync and rename of the test binary passes through it; otherwise they are the
// system's own. One recorder at a time; any thread.
class SyncRecorder
{
public:
    struct Event
    {
        enum class Kind
        {
            sync,
            rename
        };

        Kind kind;
        juce::String path; // the file or folder synced, or what was renamed
        juce::String to;   // where it was renamed to
        bool failed = false;
    };

    SyncRecorder();
    ~SyncRecorder();

    std::vector<Event> events() const;

    // The syncs of a path for which `fails` answers true report EIO and do nothing; `fails` is
    // told the path and how many syncs of any path came before.
    void failSyncsWhere (std::function<bool (const juce::String& path, int syncsBefore)> fails);

    // Called before each rename, with its paths, on the renaming thread: a test may change
    // the file there as a failing disk or another program would.
    void beforeRename (std::function<void (const juce::String& from, const juce::String& to)> hook);

    // Whether `path` was synced (successfully) between the events at `from` (inclusive) and `to`
    // (exclusive).
    bool syncedBetween (const juce::String& path, size_t from, size_t to) const;

    // The index of the first rename onto `path`, or events().size() when there is none.
    size_t renameOnto (const juce::String& path, size_t from = 0) const;
};

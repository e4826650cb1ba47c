#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

// Small memory file systems mounted for one test, in a mount namespace of the test's own thread:
// it sees no mount of the machine's change, and the machine never sees its mounts. A test that
// has no right to make one is skipped and says why (enter). They are taken away at the end.
class PrivateMounts
{
public:
    ~PrivateMounts();

    // Why this thread cannot have mounts of its own; empty when it now has.
    static juce::String enter();

    // A memory file system of the given size at the folder, or with new options.
    void mountMemory (const juce::File& folder, const juce::String& options, unsigned long flags = 0);

    // Fills the drive that holds `filler` with that file, up to `leaveFree` bytes (to its pages);
    // deleting the file makes room again.
    static void fillDrive (const juce::File& filler, std::size_t leaveFree);

private:
    std::vector<juce::File> mounted;
};

// A media folder that is a drive of its own, mounted where the library expects it. The drives
// are small memory file systems mounted in a mount namespace of the test's own thread, which
// sees no mount of the machine's change and whose mounts the machine never sees; where the
// test has no right to make one it is skipped and says why.
#include "BackupFixture.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace
{
class PrivateMounts
{
public:
    ~PrivateMounts()
    {
        for (auto folder = mounted.rbegin(); folder != mounted.rend(); ++folder)
            umount2 (folder->getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    // Why this thread cannot have mounts of its own; empty when it now has.
    static juce::String enter()
    {
        if (unshare (CLONE_NEWNS) != 0)
            return "no mount namespace of its own: " + juce::String (std::strerror (errno));

        // Without this a mount below a shared mount would show up in the machine's namespace.
        if (mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "mounts not made private: " + juce::String (std::strerror (errno));

        return {};
    }

    // A memory file system of the given size at the folder, or with new options.
    void mountMemory (const juce::File& folder, const juce::String& options, unsigned long flags = 0)
    {
        const auto path = folder.getFullPathName();
        ASSERT_EQ (mount ("tmpfs", path.toRawUTF8(), "tmpfs", flags, options.toRawUTF8()), 0)
            << path << ": " << std::strerror (errno);
        if ((flags & MS_REMOUNT) == 0)
            mounted.push_back (folder);
    }

private:
    std::vector<juce::File> mounted;
};

using RestoreOnOwnVolumeTest = BackupFixture;
} // namespace

// The data folder that holds the media folder is too small for the staged files and cannot
// be written at all; the media folder is a drive of its own, where the staged files must go
// and where the free space is measured.
TEST_F (RestoreOnOwnVolumeTest, AMediaFolderOnADriveOfItsOwnInAFolderThatCannotBeWrittenRestores)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    mounts.mountMemory (dataFolder, "size=256k");
    ASSERT_TRUE (media.createDirectory());
    mounts.mountMemory (media, "size=8m");
    mounts.mountMemory (dataFolder, "size=256k", MS_REMOUNT | MS_RDONLY);
    ASSERT_FALSE (dataFolder.getChildFile ("written").create());
    askTheVolumes = true;

    const std::string megabyte (1 << 20, 'm');
    addTrack ("Intro", "Live/Intro.wav", ("intro " + megabyte).c_str());
    addTrack ("Outro", "Live/Outro.wav", ("outro " + megabyte).c_str());
    const auto archive = backUp();
    const auto backedUp = snapshot();

    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    media.getChildFile ("Live/Outro.wav").deleteFile();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore finished") << lastMessage();
    EXPECT_EQ (snapshot(), backedUp);
    EXPECT_TRUE (spaceAskedFor.contains (media));

    // With room for less than the staged files, the restore is refused before anything changes.
    mounts.mountMemory (media, "size=3m", MS_REMOUNT);
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed again");
    const auto library = snapshot();
    dialogs.clear();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Insufficient disk space");
    EXPECT_EQ (lastMessage(), "You need 0.0 GB of free disk space to restore this backup.");
    EXPECT_EQ (snapshot(), library);
}

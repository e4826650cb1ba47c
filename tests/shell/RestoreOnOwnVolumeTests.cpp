// A media folder that is a drive of its own, mounted where the library expects it, and a
// library on a drive that fills up while it is restored. The drives are small memory file
// systems mounted in a mount namespace of the test's own thread, which sees no mount of the
// machine's change and whose mounts the machine never sees; where the test has no right to
// make one it is skipped and says why.
#include "BackupFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

class RestoreOnOwnVolumeTest : public BackupFixture
{
protected:
    // The program's folder, with the library database, becomes a drive of the given size.
    void putProgramFolderOnDrive (PrivateMounts& mounts, const char* size)
    {
        KeDatabase::getInstance()->close();
        const auto library = readBytes (dbFile);
        mounts.mountMemory (programFolder, juce::String ("size=") + size);
        ASSERT_TRUE (dbFile.replaceWithData (library.data(), library.size()));
        ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
    }

    // Fills the drive of the program's folder up to `leaveFree` bytes (to its pages) with a file,
    // which is deleted to make room again.
    void fillDrive (size_t leaveFree)
    {
        const int fd = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE (fd, 0);
        std::vector<char> block (1 << 16, 'f');
        size_t written = 0;
        for (size_t chunk = block.size(); chunk > 0; chunk /= 2)
            for (ssize_t n; (n = ::write (fd, block.data(), chunk)) > 0;)
                written += (size_t)n;
        ASSERT_EQ (::ftruncate (fd, (off_t)(written > leaveFree ? written - leaveFree : 0)), 0);
        ::close (fd);
    }

    bool checkedByTheProgram (const juce::String& path)
    {
        return LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
    }

    juce::File filler = programFolder.getChildFile ("filler");
    juce::File kept = programFolder.getChildFile ("Kestrune.db2");
};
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

// The restore is undone once its database is in place, and by then the drive has less room than
// a copy of the kept database takes. The box must not say the original is back, and the kept
// database must survive the next restore whole: it is then the only copy of the library.
TEST_F (RestoreOnOwnVolumeTest, AFullDriveWhileARestoreIsUndoneNeverPassesOffADamagedLibraryAsTheOriginal)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;
    putProgramFolderOnDrive (mounts, "1m");

    addTrack ("Intro", "Live/Intro.wav", "intro");
    addTrack ("Outro", "Live/Outro.wav", "outro");
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    const auto library = readBytes (dbFile);
    const auto before = snapshot();

    bool fillOnce = true;
    checkDatabase = [&] (const juce::String& path)
    {
        if (path != dbFile.getFullPathName())
            return checkedByTheProgram (path);
        if (std::exchange (fillOnce, false))
            fillDrive (library.size() / 2);
        return false;
    };

    restore (archive);

    EXPECT_EQ (lastTitle(), "Fatal error #1010.") << lastMessage();
    for (auto& box : dialogs.shown())
        EXPECT_FALSE (box.message.contains ("Original data restored")) << box.title;
    EXPECT_TRUE (readBytes (kept) == library) << "the kept database changed";

    // Room again: the next restore first finishes the undo, and keeps the library as it was.
    filler.deleteFile();
    dialogs.clear();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore failed");
    EXPECT_EQ (lastMessage(), "The backup file could not be loaded. Original data restored.");
    EXPECT_TRUE (readBytes (dbFile) == library) << "the library is not as it was";
    EXPECT_TRUE (readBytes (kept) == library) << "the kept database changed";
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
}

// The drive fills up once the backup's files are staged, just before the journal is written: the
// restore stops there, with nothing of the library changed and no journal that no start could
// read.
TEST_F (RestoreOnOwnVolumeTest, AFullDriveWhenTheJournalIsWrittenStopsTheRestoreBeforeAnythingChanges)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;
    putProgramFolderOnDrive (mounts, "1m");

    addTrack ("Intro", "Live/Intro.wav", "intro");
    addTrack ("Outro", "Live/Outro.wav", "outro");
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    const auto before = snapshot();

    checkDatabase = [&] (const juce::String& path)
    {
        const bool passes = checkedByTheProgram (path);
        if (path != dbFile.getFullPathName() && !filler.exists())
            fillDrive (0);
        return passes;
    };

    restore (archive);
    filler.deleteFile();

    EXPECT_EQ (lastTitle(), "Restore failed");
    EXPECT_EQ (lastMessage(), "The backup file could not be loaded. Original data restored.");
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
    dialogs.clear();

    recoverInterruptedRestore (nullptr);

    EXPECT_EQ (dialogs.titles(), juce::StringArray());
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
}

// Copying the media library, on temporary folders and without a window.
#include "SyncRecorder.h"
#include "TestFiles.h"
#include "shell/MediaLibraryCopy.h"

#include <gtest/gtest.h>

namespace
{
// What the progress window would show, step by step.
struct RecordedProgress final : TaskProgress
{
    void setProgress (double proportion) override { proportions.push_back (proportion); }
    void setStatusMessage (const juce::String& message) override { messages.add (message); }

    std::vector<double> proportions;
    juce::StringArray messages;
};

class MediaLibraryCopyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        source.createDirectory();
        destination.createDirectory();
    }
    void TearDown() override { root.deleteRecursively(); }

    // A file of distinct bytes, so that a copy that mixes files up shows.
    static juce::MemoryBlock write (const juce::File& file, size_t size, int seed)
    {
        juce::MemoryBlock bytes (size);
        juce::Random random (seed);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return bytes;
    }

    static juce::MemoryBlock read (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Every file under the folder, hidden ones included, as relative paths.
    static juce::StringArray filesUnder (const juce::File& folder)
    {
        juce::StringArray names;
        for (auto& file : folder.findChildFiles (juce::File::findFiles, true))
            names.add (file.getRelativePathFrom (folder));
        names.sort (false);
        return names;
    }

    juce::File root = makeTemporaryFolder ("kestrune-mediacopy");
    juce::File source = root.getChildFile ("Media Files");
    juce::File destination = root.getChildFile ("New Media");
};
} // namespace

TEST_F (MediaLibraryCopyTest, FoldersAndRootLevelTracksWithTheirCachesArriveByteEqual)
{
    const char* const sourceFiles[] = {
        "Live/Intro.wav", "Live/Intro.wav.luxan", "Live/Encore/Outro.flac", "Rehearsal/Jam.wav",
        "Root.wav",       "Root.wav.luxan"};
    std::map<juce::String, juce::MemoryBlock> written;
    int seed = 1;
    const auto rendered = juce::Time (2024, 2, 3, 4, 5, 6);
    for (auto* name : sourceFiles)
    {
        written[name] = write (source.getChildFile (name), 3000 + (size_t)seed * 17, seed++);
        source.getChildFile (name).setLastModificationTime (rendered);
    }
    // A loose file that is no track stays behind.
    write (source.getChildFile ("notes.txt"), 10, 99);

    RecordedProgress progress;
    MediaLibraryCopy copy (source, destination, {"Root.wav"});
    EXPECT_TRUE (copy.copy (&progress));
    EXPECT_TRUE (copy.getFailures().isEmpty()) << copy.getFailures().joinIntoString ("\n");

    // With their times, which the overview caches are checked against.
    for (auto& [name, bytes] : written)
    {
        EXPECT_EQ (read (destination.getChildFile (name)), bytes) << name;
        EXPECT_EQ (destination.getChildFile (name).getLastModificationTime(), rendered) << name;
    }
    EXPECT_EQ (filesUnder (destination).size(), (int)written.size()) << filesUnder (destination).joinIntoString (", ");

    // One step per folder, in the file system's order, then the root-level track.
    ASSERT_EQ (progress.messages.size(), 3);
    juce::StringArray folders{progress.messages[0], progress.messages[1]};
    folders.sort (false);
    EXPECT_EQ (folders, juce::StringArray ({"Copying Live...", "Copying Rehearsal..."}));
    EXPECT_EQ (progress.messages[2], "Copying Root.wav...");
    EXPECT_EQ (progress.proportions, (std::vector<double>{1.0 / 3.0, 2.0 / 3.0, 1.0}));
}

TEST_F (MediaLibraryCopyTest, FileAlreadyAtTheDestinationIsReplaced)
{
    const auto bytes = write (source.getChildFile ("Live/Intro.wav"), 5000, 1);
    write (destination.getChildFile ("Live/Intro.wav"), 9000, 2);

    MediaLibraryCopy copy (source, destination);
    EXPECT_TRUE (copy.copy());

    EXPECT_EQ (read (destination.getChildFile ("Live/Intro.wav")), bytes);
    EXPECT_EQ (filesUnder (destination), juce::StringArray ({"Live/Intro.wav"}));
}

TEST_F (MediaLibraryCopyTest, EmptyOrMissingSourceCopiesNothing)
{
    for (bool missing : {false, true})
    {
        if (missing)
            source.deleteRecursively();

        RecordedProgress progress;
        MediaLibraryCopy copy (source, destination, {"Root.wav"});
        EXPECT_TRUE (copy.copy (&progress)) << missing;
        EXPECT_TRUE (progress.messages.isEmpty());
        EXPECT_TRUE (filesUnder (destination).isEmpty());
    }
}

TEST_F (MediaLibraryCopyTest, FileFailingHalfwayLeavesTheOldFileAndIsReported)
{
    const auto newIntro = write (source.getChildFile ("Live/Intro.wav"), 8000, 1);
    const auto other = write (source.getChildFile ("Live/Other.wav"), 4000, 2);
    const auto oldIntro = write (destination.getChildFile ("Live/Intro.wav"), 6000, 3);

    // As a full disk would: half of Intro.wav is written, then the write fails.
    MediaLibraryCopy copy (source, destination);
    copy.setFileWriter (
        [] (const juce::File& from, const juce::File& to)
        {
            if (from.getFileName() != "Intro.wav")
                return MediaLibraryCopy::writeFileCopy (from, to);
            juce::MemoryBlock bytes;
            from.loadFileAsData (bytes);
            to.replaceWithData (bytes.getData(), bytes.getSize() / 2);
            return false;
        });

    EXPECT_FALSE (copy.copy());

    EXPECT_EQ (copy.getFailures(), juce::StringArray ({destination.getChildFile ("Live/Intro.wav").getFullPathName()}));
    EXPECT_EQ (read (destination.getChildFile ("Live/Intro.wav")), oldIntro);
    EXPECT_EQ (read (destination.getChildFile ("Live/Other.wav")), other);
    // No half-written temporary file is left behind.
    EXPECT_EQ (filesUnder (destination), juce::StringArray ({"Live/Intro.wav", "Live/Other.wav"}));
}

TEST_F (MediaLibraryCopyTest, FolderThatCannotBeCreatedIsReportedAndTheRestStillCopied)
{
    // A file where a folder must go fails for every user, root included.
    write (source.getChildFile ("Live/Intro.wav"), 100, 1);
    write (source.getChildFile ("Rehearsal/Jam.wav"), 100, 2);
    destination.getChildFile ("Rehearsal").replaceWithText ("in the way");

    MediaLibraryCopy copy (source, destination);
    EXPECT_FALSE (copy.copy());

    EXPECT_EQ (copy.getFailures(), juce::StringArray ({destination.getChildFile ("Rehearsal").getFullPathName()}));
    EXPECT_TRUE (destination.getChildFile ("Live/Intro.wav").existsAsFile());
    EXPECT_EQ (destination.getChildFile ("Rehearsal").loadFileAsString(), "in the way");
}

TEST_F (MediaLibraryCopyTest, ACopyStoppedPartWayIsNoSuccessAndStartsNoFurtherFolder)
{
    write (source.getChildFile ("Live/Intro.wav"), 100, 1);
    write (source.getChildFile ("Rehearsal/Jam.wav"), 100, 2);

    // Asked to stop while the first folder is copied, as quitting the program asks the task.
    MediaLibraryCopy copy (source, destination);
    copy.setFileWriter (
        [&copy] (const juce::File& from, const juce::File& to)
        {
            copy.requestStop();
            return MediaLibraryCopy::writeFileCopy (from, to);
        });

    EXPECT_FALSE (copy.copy());

    EXPECT_TRUE (copy.getFailures().isEmpty());
    EXPECT_EQ (filesUnder (destination).size(), 1); // the folder under way ends, the next one never starts
}

// A link is not followed: one back into the library (which copied a 2-track library into 82
// files), one to a folder or a file outside it. Each is reported as not copied. A link to a
// track inside the library is copied as that track's bytes.
TEST_F (MediaLibraryCopyTest, LinksAreNotFollowedBackIntoOrOutOfTheLibrary)
{
    const auto intro = write (source.getChildFile ("Live/Intro.wav"), 3000, 1);
    write (root.getChildFile ("Elsewhere/Secret.wav"), 100, 2);
    ASSERT_TRUE (source.createSymbolicLink (source.getChildFile ("Loop"), false));
    ASSERT_TRUE (source.createSymbolicLink (source.getChildFile ("Live/Back"), false));
    ASSERT_TRUE (root.getChildFile ("Elsewhere").createSymbolicLink (source.getChildFile ("Live/Away"), false));
    ASSERT_TRUE (
        root.getChildFile ("Elsewhere/Secret.wav").createSymbolicLink (source.getChildFile ("Live/Secret.wav"), false));
    ASSERT_TRUE (
        source.getChildFile ("Live/Intro.wav").createSymbolicLink (source.getChildFile ("Live/Again.wav"), false));

    MediaLibraryCopy copy (source, destination);
    EXPECT_FALSE (copy.copy());

    auto failures = copy.getFailures();
    failures.sort (false);
    juce::StringArray expected;
    for (auto* path : {"Live/Away", "Live/Back", "Live/Secret.wav", "Loop"})
        expected.add (destination.getChildFile (path).getFullPathName());
    EXPECT_EQ (failures, expected);
    EXPECT_EQ (filesUnder (destination), juce::StringArray ({"Live/Again.wav", "Live/Intro.wav"}));
    EXPECT_EQ (read (destination.getChildFile ("Live/Again.wav")), intro);
    EXPECT_FALSE (destination.getChildFile ("Live/Again.wav").isSymbolicLink());
}

// A folder or a track whose name starts with "~" is copied under that name, not into a home
// folder or the working folder.
TEST_F (MediaLibraryCopyTest, ANameStartingWithATildeIsCopiedUnderThatName)
{
    // juce::File::getChildFile would itself read the "~" as a home folder.
    const auto at = [] (const juce::File& folder, const char* path)
    { return juce::File (folder.getFullPathName() + "/" + path); };
    const auto old = write (at (source, "~Old/Song.wav"), 500, 1);
    const auto rootTrack = write (at (source, "~Root.wav"), 400, 2);

    MediaLibraryCopy copy (source, destination, {"~Root.wav"});
    EXPECT_TRUE (copy.copy()) << copy.getFailures().joinIntoString ("\n");

    EXPECT_EQ (filesUnder (destination), juce::StringArray ({"~Old/Song.wav", "~Root.wav"}));
    EXPECT_EQ (read (at (destination, "~Old/Song.wav")), old);
    EXPECT_EQ (read (at (destination, "~Root.wav")), rootTrack);
}

// The old media folder may be unplugged as soon as the copy ends: each copied file is on the
// disk before it takes its name, and each folder that got a file is on the disk before the end.
TEST_F (MediaLibraryCopyTest, EveryCopiedFileAndItsFolderAreOnTheDiskWhenTheCopyEnds)
{
    write (source.getChildFile ("Live/Intro.wav"), 3000, 1);
    write (source.getChildFile ("Live/Encore/Outro.wav"), 2000, 2);
    write (source.getChildFile ("Root.wav"), 1000, 3);

    SyncRecorder recorder;
    MediaLibraryCopy copy (source, destination, {"Root.wav"});
    EXPECT_TRUE (copy.copy());

    const auto events = recorder.events();
    int renames = 0;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& e = events[i];
        if (e.kind != SyncRecorder::Event::Kind::rename || e.failed || !juce::File (e.to).isAChildOf (destination))
            continue;
        ++renames;
        EXPECT_TRUE (recorder.syncedBetween (e.path, 0, i)) << e.to << " was not on the disk before its rename";
        EXPECT_TRUE (
            recorder.syncedBetween (juce::File (e.to).getParentDirectory().getFullPathName(), i + 1, events.size()))
            << e.to << ": its folder was not on the disk";
    }
    EXPECT_EQ (renames, 3);
}

TEST_F (MediaLibraryCopyTest, SameFolderOrOneInsideTheSourceIsRefused)
{
    struct Case
    {
        juce::File destination;
        bool refused;
    };

    for (auto& c :
         {Case{source, true}, Case{source.getChildFile ("Live"), true}, Case{source.getChildFile ("Live/Deeper"), true},
          Case{destination, false}, Case{root, false}, Case{root.getChildFile ("Media Files Copy"), false}})
        EXPECT_EQ (MediaLibraryCopy::check (source, c.destination).isNotEmpty(), c.refused)
            << c.destination.getFullPathName();
}

/*
 * Tests the free functions that map a source path to a place in the media folder, made of the
 * file's parent folder name and file name, together with the checks on typed folder names and
 * stored paths. They also cover copyAudioFileToMediaFolder and its numbered error boxes. The
 * fixture sets the global mediaFolderPath to a temporary folder whose name contains an apostrophe.
 * Tests that move the current directory restore it before asserting. The two full-drive tests
 * mount a 64k memory drive over the media folder and are skipped when mounting is not allowed.
 */
#include "PrivateMounts.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "datastore/MediaFolder.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace
{
// A temporary media folder (with an apostrophe, which must be harmless) and a source folder.
struct MediaFolderFixture : ::testing::Test
{
    TemporaryFolder temporary;
    juce::File root = temporary.folder;
    juce::File media = root.getChildFile ("Kestrune's Media");
    juce::File sources = root.getChildFile ("Sources");
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        ASSERT_TRUE (sources.createDirectory());
        // The code under test reads this global with a trailing slash. One test points it
        // elsewhere and sets it back afterwards.
        mediaFolderPath = media.getFullPathName() + "/";
    }

    juce::File writeSource (const juce::String& relativePath, const juce::String& content = "audio")
    {
        auto file = sources.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    ScriptedDialogs::Shown onlyBox() const
    {
        EXPECT_EQ (dialogs.shown().size(), 1u);
        // Expects exactly one box. If there is none it returns an empty record, so the following
        // checks fail instead of reading past the end.
        return dialogs.shown().empty() ? ScriptedDialogs::Shown{} : dialogs.shown().front();
    }
};
} // namespace

TEST (MediaPlace, PathRuleGivesParentFolderNameAndFileName)
{
    struct Case
    {
        const char* source;
        const char* expected;
    };

    // Dot segments are resolved before the rule is applied: "/Music/Set/Old/../intro.wav" gives
    // "Set/intro.wav". A ".." at the root stays at the root, and a file with no folder gets "/"
    // plus its name. Case and apostrophes are kept.
    for (auto c : {Case{"C:/Music/Live Set/intro.wav", "Live Set/intro.wav"},
                   Case{"/home/me/Music/Live Set/intro.wav", "Live Set/intro.wav"}, Case{"D:/intro.wav", "/intro.wav"},
                   Case{"intro.wav", "/intro.wav"}, Case{"/intro.wav", "/intro.wav"},
                   Case{"E:/Gigs/Rock'n'Roll/Don't Stop.wav", "Rock'n'Roll/Don't Stop.wav"},
                   Case{"/Music/LIVE/Intro.WAV", "LIVE/Intro.WAV"}, Case{"/Music/Set//intro.wav", "Set/intro.wav"},
                   Case{"/Music/Set/./intro.wav", "Set/intro.wav"},
                   Case{"/Music/Set/Old/../intro.wav", "Set/intro.wav"}, Case{"/../../intro.wav", "/intro.wav"}})
    {
        auto place = mediaPlaceOf (c.source);
        EXPECT_EQ (place.relativePath(), juce::String (c.expected)) << c.source;
        EXPECT_TRUE (place.isInsideMediaFolder()) << c.source;
    }
}

TEST (MediaPlace, PathsThatWouldLeaveTheMediaFolderAreNotInsideIt)
{
    // A relative ".." that climbs above where it starts, as well as "" and "..", gives a place
    // outside the media folder.
    for (auto source : {"../../intro.wav", "a/../../../intro.wav", "..", ""})
        EXPECT_FALSE (mediaPlaceOf (source).isInsideMediaFolder()) << source;
}

TEST (MediaPlace, FolderNamesTypedByTheUserMustNameOneFolderInTheMediaFolder)
{
    // Any single folder name is accepted, including "" and "..hidden". Anything with a separator,
    // or "." or "..", is refused.
    for (auto name : {"", "Live Set", "Rock'n'Roll", "C:", "..hidden"})
        EXPECT_TRUE (isValidMediaFolderName (name)) << name;

    for (auto name : {"..", ".", "/", "/etc", "a/b", "../Other", "a\\b", "\\"})
        EXPECT_FALSE (isValidMediaFolderName (name)) << name;
}

TEST (MediaPlace, StoredPathsActedOnMustStayInTheMediaFolder)
{
    // Only "folder/file" or "/file" pass. A bare name, two folders, dot segments or a missing file
    // name are refused.
    for (auto path : {"Live Set/intro.wav", "/intro.wav", "Rock'n'Roll/Don't Stop.wav"})
        EXPECT_TRUE (isConfinedMediaPath (path)) << path;

    for (auto path :
         {"", "intro.wav", "../intro.wav", "../../etc/passwd", "a/b/intro.wav", "Set/..", "Set/", "/", "./intro.wav"})
        EXPECT_FALSE (isConfinedMediaPath (path)) << path;
}

TEST (MediaPlace, TrackNameIsTheFileNameWithoutItsExtension)
{
    struct Case
    {
        const char* file;
        const char* name;
    };

    // Only the last extension is removed. ".wav" has nothing before its dot and stays whole.
    for (auto c : {Case{"My.Song.Live.wav", "My.Song.Live"}, Case{"README", "README"}, Case{".wav", ".wav"},
                   Case{"Don't Stop.flac", "Don't Stop"}})
        EXPECT_EQ (trackNameOf (c.file), juce::String (c.name)) << c.file;
}

TEST_F (MediaFolderFixture, CopyPlacesTheFileInItsFolderAndDeletesAStaleOverviewCache)
{
    auto source = writeSource ("Live Set/intro.wav", "new audio");
    auto destination = media.getChildFile ("Live Set/intro.wav");
    destination.getParentDirectory().createDirectory();
    destination.replaceWithText ("old audio");
    // A cache file named after the destination with an extra suffix. After the copy it must be
    // gone.
    juce::File (destination.getFullPathName() + ".luxan").replaceWithText ("old overview");

    ASSERT_TRUE (copyAudioFileToMediaFolder (source.getFullPathName()));

    EXPECT_EQ (destination.loadFileAsString(), "new audio");
    EXPECT_FALSE (juce::File (destination.getFullPathName() + ".luxan").exists());
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (MediaFolderFixture, FileWithoutFolderGoesIntoTheMediaFolderItself)
{
    writeSource ("intro.wav", "root audio");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // A relative source is resolved against the current directory. The directory is restored
    // before any assertion, because a failed ASSERT would return early.
    sources.setAsCurrentWorkingDirectory();

    const bool copied = copyAudioFileToMediaFolder ("intro.wav");
    cwd.setAsCurrentWorkingDirectory();

    ASSERT_TRUE (copied);
    EXPECT_EQ (media.getChildFile ("intro.wav").loadFileAsString(), "root audio");
    // A place without a folder maps to a file directly in the media folder.
    EXPECT_EQ (mediaFileOf (mediaPlaceOf ("D:/intro.wav")), media.getChildFile ("intro.wav"));
}

TEST_F (MediaFolderFixture, CopyOntoItselfSucceedsWithoutTouchingTheFile)
{
    auto inPlace = media.getChildFile ("Live Set/intro.wav");
    inPlace.getParentDirectory().createDirectory();
    inPlace.replaceWithText ("audio");

    // When source and destination are the same file, the copy reports success and leaves the
    // content as it was.
    EXPECT_TRUE (copyAudioFileToMediaFolder (inPlace.getFullPathName()));
    EXPECT_EQ (inPlace.loadFileAsString(), "audio");
}

TEST_F (MediaFolderFixture, EachCopyFailureShowsItsNumberedBox)
{
    const juce::String report = "\n\nPlease report this issue to support@kestrune.example";

    {
        // The media folder would have to be made inside a file.
        auto blocker = root.getChildFile ("blocker");
        blocker.replaceWithText ("x");
        // Puts the media folder under a regular file, so it cannot be made. That gives box #2001
        // with a warning icon.
        mediaFolderPath = blocker.getFullPathName() + "/Media/";
        EXPECT_FALSE (copyAudioFileToMediaFolder (writeSource ("Set/a.wav").getFullPathName()));
        auto box = onlyBox();
        EXPECT_EQ (box.icon, Dialogs::Icon::warning);
        EXPECT_EQ (box.title, "Kestrune Setlist : Fatal Error");
        EXPECT_EQ (box.message, "[#2001] Could not create Kestrune Setlist media folder." + report);
        EXPECT_EQ (box.buttons, juce::StringArray ({"OK"}));
        dialogs.clear();
        mediaFolderPath = media.getFullPathName() + "/";
    }
    {
        // A dangling link where the subfolder should be cannot be made into a folder.
        media.createDirectory();
        // Makes media/Dangling a link to a target that does not exist, so the subfolder cannot be
        // created: box #2002.
        ASSERT_TRUE (root.getChildFile ("nowhere").createSymbolicLink (media.getChildFile ("Dangling"), true));
        EXPECT_FALSE (copyAudioFileToMediaFolder (writeSource ("Dangling/a.wav").getFullPathName()));
        auto box = onlyBox();
        EXPECT_EQ (box.title, "File Error");
        EXPECT_EQ (box.message, "[#2002] Could not create Kestrune Setlist media subfolder." + report);
        dialogs.clear();
    }
    {
        // The source does not exist, so the copy itself fails: box #2003.
        EXPECT_FALSE (copyAudioFileToMediaFolder (sources.getChildFile ("Set/missing.wav").getFullPathName()));
        auto box = onlyBox();
        EXPECT_EQ (box.title, "File Error");
        EXPECT_EQ (box.message, "[#2003] Could not copy audio file into Kestrune Setlist media folder." + report);
        dialogs.clear();
    }
    {
        // A stale overview cache that cannot be deleted: the audio file is copied already.
        auto source = writeSource ("Set/b.wav", "b audio");
        auto cache = media.getChildFile ("Set/b.wav.luxan");
        // Makes the cache path a folder with a file inside, so removing it fails: box #2004. The
        // check below shows the audio was already copied.
        cache.getChildFile ("inside").create();
        EXPECT_FALSE (copyAudioFileToMediaFolder (source.getFullPathName()));
        auto box = onlyBox();
        EXPECT_EQ (box.title, "File Error");
        EXPECT_EQ (box.message, "[#2004] Could not remove old wave thumbnail file." + report);
        EXPECT_EQ (media.getChildFile ("Set/b.wav").loadFileAsString(), "b audio");
    }
}

TEST_F (MediaFolderFixture, SourcePathThatWouldLeaveTheMediaFolderIsRefused)
{
    auto outside = root.getChildFile ("escaped.wav");
    outside.replaceWithText ("x");
    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    sources.getChildFile ("a/b").createDirectory();
    // From sources/a/b, three ".." steps lead to the root, where escaped.wav really exists. It is
    // still refused, with an unnumbered box.
    sources.getChildFile ("a/b").setAsCurrentWorkingDirectory();

    EXPECT_FALSE (copyAudioFileToMediaFolder ("../../../escaped.wav"));
    cwd.setAsCurrentWorkingDirectory();

    auto box = onlyBox();
    EXPECT_EQ (box.title, "File Error");
    EXPECT_EQ (box.message, "Could not import '../../../escaped.wav': it does not name a file that can be placed "
                            "inside the Kestrune Setlist media folder.");
    juce::Array<juce::File> found;
    root.findChildFiles (found, juce::File::findFiles, true, "escaped.wav");
    // The recursive search finds only the original file, so no copy was made anywhere under the
    // root.
    EXPECT_EQ (found.size(), 1) << "nothing was copied anywhere";
}

// A media folder on a drive too small for the file: the import fails and says so, rather than
// keeping the first part of the file as the track's audio.
TEST_F (MediaFolderFixture, AnImportOntoADriveTooFullForTheWholeFileFails)
{
    PrivateMounts mounts;
    // An empty reason means mounting is allowed here. Any other text is reported with the skip.
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    ASSERT_TRUE (media.createDirectory());
    mounts.mountMemory (media, "size=64k");
    // 40000 repeats of "audio " make 240,000 bytes, far more than the 64k drive holds, so a
    // partial file must not be left behind.
    const auto source = writeSource ("Live/Intro.wav", juce::String::repeatedString ("audio ", 40000));

    EXPECT_FALSE (copyAudioFileToMediaFolder (source.getFullPathName()));

    EXPECT_EQ (onlyBox().title, "File Error");
    EXPECT_TRUE (onlyBox().message.startsWith ("[#2003]")) << onlyBox().message;
    const auto copy = media.getChildFile ("Live/Intro.wav");
    EXPECT_FALSE (copy.exists()) << "a copy of " << copy.getSize() << " of " << source.getSize() << " bytes";
}

// A track imported again over its own file ("Overwrite"), with no room on the drive for the new
// file beside the old one: the import fails and the track keeps its old file whole.
TEST_F (MediaFolderFixture, AnOverwriteOnADriveTooFullForTheNewFileKeepsTheTracksFile)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    ASSERT_TRUE (media.createDirectory());
    // Mounted over the folder that was just created, so the track file below is written onto the
    // small drive.
    mounts.mountMemory (media, "size=64k");
    const auto track = media.getChildFile ("Live/Intro.wav");
    ASSERT_TRUE (track.getParentDirectory().createDirectory());
    const auto old = juce::String::repeatedString ("old audio ", 3000);
    ASSERT_TRUE (track.replaceWithText (old));
    // 30,000 old bytes plus 40,000 new ones exceed the 65,536 bytes of the drive, although either
    // file alone would fit.
    const auto source = writeSource ("Live/Intro.wav", juce::String::repeatedString ("new audio ", 4000));

    EXPECT_FALSE (copyAudioFileToMediaFolder (source.getFullPathName()));

    EXPECT_TRUE (onlyBox().message.startsWith ("[#2003]")) << onlyBox().message;
    EXPECT_EQ (track.loadFileAsString(), old);
    // One file left in the folder means nothing partial or temporary was left beside the track.
    EXPECT_EQ (track.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

// A media file may be a link to the very file imported again: the import replaces the link, and
// the file it pointed to stays whole.
TEST_F (MediaFolderFixture, AnImportOverALinkToItsSourceReplacesTheLinkAndKeepsTheSource)
{
    const auto source = writeSource ("Live/Intro.wav", "the only copy");
    const auto copy = media.getChildFile ("Live/Intro.wav");
    ASSERT_TRUE (copy.getParentDirectory().createDirectory());
    // The media file is a link that points back to the source being imported.
    ASSERT_TRUE (source.createSymbolicLink (copy, false));

    EXPECT_TRUE (copyAudioFileToMediaFolder (source.getFullPathName()));

    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_EQ (source.loadFileAsString(), "the only copy");
    EXPECT_EQ (copy.loadFileAsString(), "the only copy");
    // The link has been replaced by a real file with the same text, and the source is still
    // intact.
    EXPECT_FALSE (copy.isSymbolicLink());
}

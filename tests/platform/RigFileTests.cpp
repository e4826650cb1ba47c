/*
 * Covers rig files: shows, banks with their preset names, and preset values, read line by line by
 * readRig or readRigFile. Controller lines (version, table, log, rig=user) are taken only in
 * RigLines::controllerFile mode. Each rejected line is counted in RigProblems, which keeps the
 * first toldAtMost messages and adds a summary line. The last tests cover the user's rig:
 * makeUserRigIfMissing writes the demo only when no rig exists, and userRigFile places the rig
 * under the configuration folder.
 */
#include "platform/standin/RigFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Defaults to the user's-rig mode, where controller lines count as problems.
RigFileContents readText (const std::string& text, RigLines lines = RigLines::looksOnly)
{
    std::istringstream in (text);
    return readRig (in, lines);
}

// Flattens the shows into "show/bank" strings in file order, so one comparison checks exactly
// which banks were kept.
std::vector<std::string> bankNames (const RigFileContents& contents)
{
    std::vector<std::string> names;
    for (auto& show : contents.shows)
        for (auto& bank : show.banks)
            names.push_back (show.name + "/" + bank.name);
    return names;
}

// A folder of the test's own, gone at its end.
struct TempFolder
{
    TempFolder()
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string; the
        // folder is made with a unique name.
        auto pattern = (fs::temp_directory_path() / "rig-file-XXXXXX").string();
        path = mkdtemp (pattern.data());
    }
    ~TempFolder() { fs::remove_all (path); }
    fs::path path;
};

void writeFile (const fs::path& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

std::string readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

// Sets or clears an environment variable for one test.
struct ScopedEnvironment
{
    // The name must outlive this object; only string literals are passed. A null value unsets the
    // variable, and the destructor restores the earlier value or unsets it again.
    ScopedEnvironment (const char* name, const char* value) : name (name)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        value != nullptr ? setenv (name, value, 1) : unsetenv (name);
    }
    ~ScopedEnvironment() { previous ? setenv (name, previous->c_str(), 1) : unsetenv (name); }
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

TEST (RigFile, EachLineNeitherBlankACommentNorUnderstoodIsToldWithItsNumberAndWhy)
{
    // At 200 characters, longJunk is longer than the 60 characters a message quotes. overlong is
    // one character past the longest line allowed.
    const std::string longJunk (200, 'x');
    const std::string overlong (longestRigLine + 1, 'y');
    struct Case
    {
        std::string line;
        RigLines lines;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"presets=Wash/Red: 1=255", RigLines::looksOnly, "Line 3 not understood: 'presets=Wash/Red: 1=255'"},
        {"preset Wash/Red: 1=10", RigLines::looksOnly, "Line 3 not understood: 'preset Wash/Red: 1=10'"},
        {"bank Spots2: Off, On", RigLines::looksOnly, "Line 3 not understood: 'bank Spots2: Off, On'"},
        {"Bank=Spots: Off, On", RigLines::looksOnly, "Line 3 not understood: 'Bank=Spots: Off, On'"},
        {"  = 7", RigLines::looksOnly, "Line 3 not understood: '= 7'"},
        {"rig=user", RigLines::looksOnly, "Line 3 not understood: 'rig=user'"},
        {"log=/tmp/calls.log", RigLines::looksOnly, "Line 3 not understood: 'log=/tmp/calls.log'"},
        {"rig=mine", RigLines::controllerFile, "Line 3 not understood: 'rig=mine'"},
        {"\x1b[2Jshow\a=x\r", RigLines::looksOnly, "Line 3 not understood: '?[2Jshow?=x'"},
        {longJunk, RigLines::looksOnly, "Line 3 not understood: '" + longJunk.substr (0, 60) + "...'"},
        {overlong, RigLines::looksOnly, "Line 3 skipped: longer than 8,192 characters"},
        {"preset=Wash/Green: 1=9", RigLines::looksOnly, "Line 3 skipped: no preset 'Green' in bank 'Wash'"},
    };
    for (auto& c : cases)
    {
        const auto contents = readText (
            "show=Main\nbank=Wash: Off, Red\n" + c.line + "\n\n# a comment\npreset=Wash/Red: 1=255\n", c.lines);
        EXPECT_EQ (contents.problems.lines(), std::vector<std::string> ({c.told})) << c.line.substr (0, 60);
        // Nothing of the line is taken, and the lines around it are.
        EXPECT_EQ (bankNames (contents), std::vector<std::string> ({"Main/Wash"})) << c.line.substr (0, 60);
        ASSERT_EQ (contents.shows.size(), 1u);
        // The preset names come from the bank= line only. The later preset= line sets values and
        // adds no name.
        EXPECT_EQ (contents.shows[0].banks[0].presets, std::vector<std::string> ({"Off", "Red"}));
    }

    // A bank needs a show to belong to.
    EXPECT_EQ (readText ("bank=Wash: Off\nshow=Main\n").problems.lines(),
               std::vector<std::string> ({"Line 1 skipped: a bank before any show"}));
}

TEST (RigFile, TheControllersOwnFileSaysWhatItIsAndGivesTheLinesAfterRigUserAsTheDemo)
{
    // rig=user marks the looks as the user's, and every line after it, comment included, is kept
    // verbatim as the demo. The demo's show is also parsed, which gives one show. table=none
    // clears offersTable.
    const auto own =
        readText ("version=2.1.5\ntable=none\nlog=calls.log\nrig=user\n# Demo\nshow=Demo\n", RigLines::controllerFile);
    EXPECT_EQ (own.problems.count(), 0u) << own.problems.lines()[0];
    EXPECT_EQ (own.version, "2.1.5");
    EXPECT_FALSE (own.offersTable);
    EXPECT_EQ (own.log, "calls.log");
    EXPECT_TRUE (own.looksAreUsers);
    EXPECT_EQ (own.demo, "# Demo\nshow=Demo\n");
    ASSERT_EQ (own.shows.size(), 1u);

    // The user's rig holds looks only: the controller's lines there are not theirs to give.
    const auto users = readText ("version=9.9.9\ntable=none\nshow=Mine\n");
    EXPECT_EQ (users.problems.lines(), std::vector<std::string> ({"Line 1 not understood: 'version=9.9.9'",
                                                                  "Line 2 not understood: 'table=none'"}));
    EXPECT_TRUE (users.offersTable);
}

TEST (RigFile, AFileOfJunkIsReadWithinBoundsAndOneTooLargeIsRefused)
{
    TempFolder folder;

    // Up to the largest size: every line counted, the first hundred told, none kept whole.
    const auto junk = folder.path / "junk.rig";
    std::string text;
    // Every 1000th line is twice the longest allowed line and is skipped; the rest are "junk" and
    // not understood. Lines are added while the total stays within largestRigFile.
    for (size_t line = 1;; ++line)
    {
        const auto next = line % 1000 == 0 ? std::string (longestRigLine * 2, 'z') + "\n" : std::string ("junk\n");
        if (text.size() + next.size() > largestRigFile)
            break;
        text += next;
    }
    // Each line ends in '\n' and each line is one problem, so the newline count is the expected
    // problem count.
    const auto lines = (size_t)std::count (text.begin(), text.end(), '\n');
    writeFile (junk, text);
    const auto read = readRigFile (junk.string(), RigLines::looksOnly);
    EXPECT_EQ (read.problems.count(), lines);
    EXPECT_EQ (read.problems.told().size(), RigProblems::toldAtMost);
    EXPECT_EQ (read.problems.told().front(), "Line 1 not understood: 'junk'");
    // Example: with 150,000 lines the summary reads "... and 149,900 more".
    EXPECT_EQ (read.problems.lines().back(), "... and " + withThousands (lines - 100) + " more");
    // Quotes are cut at 60 characters, so no message reaches 100 characters.
    for (auto& told : read.problems.told())
        EXPECT_LE (told.size(), 100u) << told;
    EXPECT_TRUE (read.shows.empty());

    // One byte more than a rig may be: not read at all.
    const auto huge = folder.path / "huge.rig";
    writeFile (huge, "show=Big\n");
    // Zero bytes pad the file to one byte past the limit. The file is refused before any line is
    // read, and the message gives both sizes with separators.
    fs::resize_file (huge, largestRigFile + 1);
    const auto refused = readRigFile (huge.string(), RigLines::looksOnly);
    EXPECT_EQ (refused.problems.lines(),
               std::vector<std::string> (
                   {"Not read: " + huge.string() + " holds 4,194,305 bytes, more than the 4,194,304 a rig may"}));
    EXPECT_TRUE (refused.shows.empty());

    // A missing rig is an empty one.
    const auto missing = readRigFile ((folder.path / "none.rig").string(), RigLines::looksOnly);
    EXPECT_EQ (missing.problems.count(), 0u);
    EXPECT_TRUE (missing.shows.empty());
}

TEST (RigFile, TheUsersRigIsMadeFromTheDemoOnceAndNeverWrittenAgain)
{
    TempFolder folder;
    const auto rig = folder.path / "config" / "Kestrune" / "Kestrune Active.rig";

    // Both missing folders are made, and an empty string means success.
    EXPECT_EQ (makeUserRigIfMissing (rig.string(), "show=Demo\n"), "");
    EXPECT_EQ (readFile (rig), "show=Demo\n");
    // Nothing but the rig is left in its folder.
    EXPECT_EQ (std::distance (fs::directory_iterator (rig.parent_path()), fs::directory_iterator()), 1);

    writeFile (rig, "show=Mine\n");
    // The rig exists, so the demo is not written over the user's text.
    EXPECT_EQ (makeUserRigIfMissing (rig.string(), "show=Demo\n"), "");
    EXPECT_EQ (readFile (rig), "show=Mine\n");

    // Where it cannot be made, the reason says where.
    writeFile (folder.path / "file", "");
    // Its parent path runs through a regular file, so making the folder fails with the system's
    // reason.
    const auto blocked = folder.path / "file" / "Kestrune" / "LUXAN.rig";
    EXPECT_EQ (makeUserRigIfMissing (blocked.string(), "show=Demo\n"),
               "could not make the folder " + blocked.parent_path().string() + ": Not a directory");
}

TEST (RigFile, TheUsersRigLivesInTheirConfigurationFolder)
{
    struct Case
    {
        const char* configHome;
        const char* home;
        std::string rig;
    };
    // An absolute XDG_CONFIG_HOME is used. A relative or unset one falls back to HOME/.config. The
    // ".standin" extension becomes ".rig".
    for (auto& c : {Case{"/conf", "/home/ann", "/conf/Kestrune/Kestrune Active.rig"},
                    Case{"relative/conf", "/home/ann", "/home/ann/.config/Kestrune/Kestrune Active.rig"},
                    Case{nullptr, "/home/ann", "/home/ann/.config/Kestrune/Kestrune Active.rig"}})
    {
        // Both variables are restored at the end of each case.
        ScopedEnvironment config ("XDG_CONFIG_HOME", c.configHome);
        ScopedEnvironment home ("HOME", c.home);
        EXPECT_EQ (userRigFile ("Kestrune Active.standin"), c.rig) << (c.configHome ? c.configHome : "(unset)");
    }
}

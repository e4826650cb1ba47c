#pragma once

// The stand-in controller's data files as it reads them. Its own file, installed beside the
// plug-in, says what the controller is (version, table, log) and holds a rig; with "rig=user"
// the looks are the user's instead, in a rig file of their configuration folder made from the
// lines after "rig=user" at the first start. A rig is the universe, the shows, their banks and
// the presets' looks. Every line that is neither blank, a comment nor understood is told with
// its number and why, and the file is read within bounds whatever it holds. Lines:
//   version=2.1.5            the effect's version field                    (own file only)
//   table=none               offer no control table                       (own file only)
//   log=standin.log          the call log, relative to the file           (own file only)
//   rig=user                 the looks are the user's rig                 (own file only)
//   universe=1               the DMX universe the looks go to
//   show=Name                starts a show; the first show is the current one
//   bank=Name: Off, Red      a bank of the last show with its presets ("Off" first if missing)
//   preset=Bank/Red: 1=255   a preset's look: channel=level pairs, channels 1-512, levels 0-255
#include "LightRig.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct RigBank
{
    std::string name;
    std::vector<std::string> presets;
};

struct RigShow
{
    std::string name;
    std::vector<RigBank> banks;
    LightRig rig;
};

// What is wrong with a file's lines: the first hundred told, the rest only counted.
class RigProblems
{
public:
    static constexpr size_t toldAtMost = 100;

    void add (const std::string& problem);
    void addAll (const RigProblems& other);

    const std::vector<std::string>& told() const { return first; }
    size_t count() const { return total; }
    // The problems told, then "... and 312,004 more" when there were more.
    std::vector<std::string> lines() const;

private:
    std::vector<std::string> first;
    size_t total = 0;
};

// Which lines a file may hold: the controller's own file all, the user's rig only the looks.
enum class RigLines
{
    controllerFile,
    looksOnly
};

// A line of a preset with all 512 channels is about 4,100 characters.
constexpr size_t longestRigLine = 8192;
constexpr std::uintmax_t largestRigFile = 4 * 1024 * 1024;

struct RigFileContents
{
    std::string version; // empty: none given
    bool offersTable = true;
    std::string log; // as written, relative to the file
    // "rig=user": the looks are the user's; the lines after it are the demo their rig is made of.
    bool looksAreUsers = false;
    std::string demo;

    unsigned int universe = 1;
    std::vector<RigShow> shows;
    RigProblems problems;
};

RigFileContents readRig (std::istream& in, RigLines lines);
// A missing file reads as an empty one; one over largestRigFile is not read, and says so.
RigFileContents readRigFile (const std::string& path, RigLines lines);

// The user's rig of the controller whose data file is named `fileName` ("Kestrune
// Active.standin"): "<configuration folder>/Kestrune/<name>.rig", the folder being
// $XDG_CONFIG_HOME or else ~/.config. Empty when neither that nor HOME is set.
std::string userRigFile (const std::string& fileName);

// Makes the user's rig from the demo when there is none; never touches one that is there. The
// file appears whole or not at all. Returns what went wrong, or nothing.
std::string makeUserRigIfMissing (const std::string& path, const std::string& demo);

// 312004 as "312,004".
std::string withThousands (std::uintmax_t number);

// The text without the blanks around it; its parts between separators, each trimmed.
std::string trimmedText (const std::string& text);
std::vector<std::string> splitText (const std::string& text, char separator);

/*
 * Reads rig files line by line into settings, shows, banks and preset looks, and writes the user's
 * rig from the demo text when none exists. readRigFile checks the path's type and size before it
 * hands an open stream to readRig. readRig splits each line at its first '=' and acts on the key.
 * Bank and preset lines attach to the last show read, so their order in the file matters. Problems
 * go into RigProblems, which keeps the first hundred messages and only counts the rest.
 */
#include "RigFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace
{
// A line quoted in a message: its start, and no control character that would break the log's
// lines or the window's text.
std::string quotedLine (const std::string& line)
{
    // A 100-character line shows its first 60 characters followed by "...'", and each control byte
    // or DEL in them becomes '?'.
    constexpr size_t shown = 60;
    auto text = line.substr (0, shown);
    std::replace_if (
        text.begin(), text.end(), [] (char c) { return (unsigned char)c < 0x20 || c == 0x7f; }, '?');
    return "'" + text + (line.size() > shown ? "...'" : "'");
}

// The next line, without its newline, of at most longestRigLine characters: the rest of a
// longer one is passed over, not kept. False at the end of the stream.
bool nextLine (std::streambuf& in, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    // Taking the first character apart tells the end of the stream from an empty line: a file
    // ending in '\n' gives no extra empty line, while a blank line inside it gives an empty string
    // and true.
    auto c = in.sbumpc();
    if (c == std::char_traits<char>::eof())
        return false;
    for (; c != std::char_traits<char>::eof() && c != '\n'; c = in.sbumpc())
    {
        // Characters past the limit are still consumed, so the next call starts at the following
        // line; tooLong only marks that some were dropped.
        if (line.size() < longestRigLine)
            line.push_back ((char)c);
        else
            tooLong = true;
    }
    return true;
}

void readBank (const std::string& value, RigShow& show)
{
    // With no colon the whole value is the bank's name and the bank has no presets; empty entries
    // such as those in "Off, ,Red" are dropped, and repeated names are kept.
    const auto colon = value.find (':');
    RigBank bank{trimmedText (value.substr (0, colon)), {}};
    if (colon != std::string::npos)
        for (auto& preset : splitText (value.substr (colon + 1), ','))
            if (!preset.empty())
                bank.presets.push_back (preset);
    show.banks.push_back (bank);
}

// Adds the preset's look to the last show; returns what is wrong with it, or nothing.
std::string readPreset (const std::string& value, std::vector<RigShow>& shows)
{
    PresetLevels preset;
    // The checks run in order: the value's own syntax, then a show to hold it, then the bank in
    // the last show, then the preset in that bank. "Off" passes unlisted because readRig adds it
    // to every bank afterwards.
    auto problem = parsePresetLevels (value, preset);
    if (!problem.empty())
        return problem;
    if (shows.empty())
        return "a preset before any show";

    auto& show = shows.back();
    auto bank =
        std::find_if (show.banks.begin(), show.banks.end(), [&] (const RigBank& b) { return b.name == preset.bank; });
    if (bank == show.banks.end())
        return "no bank '" + preset.bank + "' in show '" + show.name + "'";
    if (preset.preset != "Off" &&
        std::find (bank->presets.begin(), bank->presets.end(), preset.preset) == bank->presets.end())
        return "no preset '" + preset.preset + "' in bank '" + preset.bank + "'";

    // Only a look that passed every check reaches the show's rig.
    show.rig.addPreset (preset);
    return {};
}

std::string configurationFolder()
{
    // Each candidate must be an absolute path; an empty or relative variable falls through to the
    // next source, and the password entry is the last one tried.
    if (const char* config = std::getenv ("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return config;
    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        return std::string (home) + "/.config";
    if (const auto* user = getpwuid (getuid()); user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/')
        return std::string (user->pw_dir) + "/.config";
    return {};
}

bool writeAll (int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        // A write interrupted by a signal is retried, and any other failure or zero count returns
        // false, so a failing descriptor cannot keep the loop going.
        const auto n = ::write (fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += (size_t)n;
    }
    return true;
}
} // namespace

std::string trimmedText (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r\n");
    // An all-blank string returns empty here, because the later find_last_not_of would give npos.
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of (" \t\r\n");
    return s.substr (first, last - first + 1);
}

std::vector<std::string> splitText (const std::string& s, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        // "a, ,b" split at ',' gives "a", "", "b"; an empty string gives one empty part, and a
        // trailing separator gives a final empty part.
        const auto end = s.find (separator, start);
        parts.push_back (trimmedText (s.substr (start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string withThousands (std::uintmax_t number)
{
    auto digits = std::to_string (number);
    // Commas go in from the right every three digits: 1234567 becomes "1,234,567", and three
    // digits or fewer stay as they are.
    for (auto at = digits.size(); at > 3; at -= 3)
        digits.insert (at - 3, ",");
    return digits;
}

//==============================================================================
void RigProblems::add (const std::string& problem)
{
    // A message beyond toldAtMost is dropped but still counted in total.
    if (first.size() < toldAtMost)
        first.push_back (problem);
    ++total;
}

void RigProblems::addAll (const RigProblems& other)
{
    // Each told message of the other goes through add, so this side's limit of toldAtMost still
    // holds.
    for (auto& problem : other.first)
        add (problem);
    // Those the other only counted stay counted.
    const auto counted = other.total - other.first.size();
    total += counted;
}

std::vector<std::string> RigProblems::lines() const
{
    auto result = first;
    // The summary line appears only when some problems were counted but not kept.
    if (total > first.size())
        result.push_back ("... and " + withThousands (total - first.size()) + " more");
    return result;
}

//==============================================================================
RigFileContents readRig (std::istream& in, RigLines lines)
{
    RigFileContents contents;
    // Only the controller's own file may set version, table, log or rig; in a looksOnly file those
    // keys are reported as not understood.
    const bool ownFile = lines == RigLines::controllerFile;
    bool inDemo = false;
    std::string line;
    bool tooLong = false;
    size_t number = 0;
    // A stream without a buffer reads as an empty file.
    for (auto* buffer = in.rdbuf(); buffer != nullptr && nextLine (*buffer, line, tooLong);)
    {
        ++number;
        const auto at = "Line " + std::to_string (number);
        // An overlong line is reported and skipped whole, before it can join the demo text.
        if (tooLong)
        {
            contents.problems.add (at + " skipped: longer than " + withThousands (longestRigLine) + " characters");
            continue;
        }
        // After "rig=user" every later line, blank lines and comments included, is kept verbatim
        // for the demo and is still parsed. The "rig=user" line itself is not kept, since inDemo
        // is only set further down.
        if (inDemo)
            contents.demo += line + "\n";

        const auto text = trimmedText (line);
        if (text.empty() || text[0] == '#')
            continue;

        // A line without '=' gets an empty key and ends up reported as not understood.
        const auto equals = text.find ('=');
        const auto key = equals == std::string::npos ? std::string() : trimmedText (text.substr (0, equals));
        const auto value = equals == std::string::npos ? std::string() : trimmedText (text.substr (equals + 1));
        std::string problem;

        // "rig" with any value other than "user" is not understood, and "table" with any value
        // other than "none" keeps the table offered.
        if (ownFile && key == "version")
            contents.version = value;
        else if (ownFile && key == "table")
            contents.offersTable = value != "none";
        else if (ownFile && key == "log")
            contents.log = value;
        else if (ownFile && key == "rig" && value == "user")
            contents.looksAreUsers = inDemo = true;
        else if (key == "show")
            contents.shows.push_back ({value, {}, {}});
        else if (key == "bank")
        {
            if (contents.shows.empty())
                problem = "a bank before any show";
            else
                readBank (value, contents.shows.back());
        }
        else if (key == "universe")
            problem = parseUniverse (value, contents.universe);
        else if (key == "preset")
            problem = readPreset (value, contents.shows);
        else
        {
            contents.problems.add (at + " not understood: " + quotedLine (text));
            continue;
        }

        // A problem from a recognised key is told with the line number and "skipped".
        if (!problem.empty())
            contents.problems.add (at + " skipped: " + problem);
    }

    // A bank can always be switched off, whether or not its data names the preset.
    for (auto& show : contents.shows)
        for (auto& bank : show.banks)
            if (std::find (bank.presets.begin(), bank.presets.end(), "Off") == bank.presets.end())
                bank.presets.insert (bank.presets.begin(), "Off");
    return contents;
}

RigFileContents readRigFile (const std::string& path, RigLines lines)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A status error makes the status unknown, which also counts as missing, so such a path reads
    // as empty with nothing told.
    const auto status = fs::status (path, error);
    if (!fs::exists (status))
        return {};

    RigFileContents refused;
    // file_size runs only for a regular file, and its error is checked together with the type in
    // the next test.
    const auto size = fs::is_regular_file (status) ? fs::file_size (path, error) : 0;
    if (!fs::is_regular_file (status) || error)
        refused.problems.add ("Not read: " + path + " is not a file that can be read");
    else if (size > largestRigFile)
        refused.problems.add ("Not read: " + path + " holds " + withThousands (size) + " bytes, more than the " +
                              withThousands (largestRigFile) + " a rig may");
    else if (std::ifstream in (path, std::ios::binary); in)
        return readRig (in, lines);
    else
        refused.problems.add ("Not read: " + path + ": " + std::strerror (errno));
    return refused;
}

std::string userRigFile (const std::string& fileName)
{
    const auto folder = configurationFolder();
    if (folder.empty())
        return {};
    const auto dot = fileName.find_last_of ('.');
    // "Kestrune Active.standin" gives "<folder>/Kestrune/Kestrune Active.rig". A name with no dot,
    // or with its only dot first as in ".standin", is kept whole, giving ".standin.rig".
    return folder + "/Kestrune/" + fileName.substr (0, dot == 0 ? std::string::npos : dot) + ".rig";
}

std::string makeUserRigIfMissing (const std::string& path, const std::string& demo)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // symlink_status is used so that a link at the path counts as present and is left alone, even
    // when it leads nowhere.
    if (fs::exists (fs::symlink_status (path, error)))
        return {};

    const auto folder = fs::path (path).parent_path();
    // A folder that already exists is not an error.
    fs::create_directories (folder, error);
    if (error)
        return "could not make the folder " + folder.string() + ": " + error.message();

    // Written beside it under a name of its own, then linked into place: a start cut short
    // leaves no half rig, and a rig that appeared meanwhile is kept.
    const auto partial = path + ".new-" + std::to_string (getpid());
    const int fd = ::open (partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return "could not write " + partial + ": " + std::strerror (errno);
    const bool written = writeAll (fd, demo) && ::fsync (fd) == 0;
    // errno is saved before close can change it; when only close failed, close's own errno is
    // reported instead.
    const int writeError = errno;
    const bool closed = ::close (fd) == 0;
    std::string problem;
    if (!written || !closed)
        problem = "could not write " + partial + ": " + std::strerror (written ? errno : writeError);
    else if (::link (partial.c_str(), path.c_str()) != 0 && errno != EEXIST)
        problem = "could not make " + path + ": " + std::strerror (errno);
    ::unlink (partial.c_str());
    if (problem.empty())
        if (const int folderFd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderFd >= 0)
        {
            ::fsync (folderFd);
            ::close (folderFd);
        }
    return problem;
}

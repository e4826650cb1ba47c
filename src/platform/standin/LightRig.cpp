/*
 * Parses preset and universe lines and keeps a rig of banks. addPreset gives each bank its
 * channels and stores its presets. Each owned channel keeps parallel `from` and `to` levels, and
 * the bank keeps one fade start and length. trigger starts a fade from wherever the bank's
 * channels stand. levelsAt evaluates every bank and merges them with max. During a catch-up,
 * levelsAt returns the snapshot taken in beginCatchUp.
 */
#include "LightRig.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
std::string trimmed (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr (first, s.find_last_not_of (" \t\r\n") - first + 1);
}

// The whole text as a decimal integer, or false.
bool readInteger (const std::string& text, long long& value)
{
    // Only digits are accepted, so signs are rejected. The limit of 12 digits keeps strtoll far
    // from overflowing a long long.
    if (text.empty() || text.find_first_not_of ("0123456789") != std::string::npos || text.size() > 12)
        return false;
    value = std::strtoll (text.c_str(), nullptr, 10);
    return true;
}
} // namespace

// "Front/Warm: 1=255 3=128" gives bank "Front", preset "Warm" and levels {(1,255),(3,128)}. The
// first colon and the first slash before it do the splitting. On an error, `result` keeps whatever
// was read before it.
std::string parsePresetLevels (const std::string& text, PresetLevels& result)
{
    const std::string expected = "expected <bank>/<preset>: <channel>=<level> ...";
    const auto colon = text.find (':');
    if (colon == std::string::npos)
        return expected;
    const auto name = text.substr (0, colon);
    const auto slash = name.find ('/');
    if (slash == std::string::npos)
        return expected;

    result.bank = trimmed (name.substr (0, slash));
    result.preset = trimmed (name.substr (slash + 1));
    result.levels.clear();
    if (result.bank.empty() || result.preset.empty())
        return expected;

    std::istringstream words (text.substr (colon + 1));
    std::string word;
    while (words >> word)
    {
        const auto equals = word.find ('=');
        long long channel = 0, level = 0;
        if (equals == std::string::npos || !readInteger (word.substr (0, equals), channel) ||
            !readInteger (word.substr (equals + 1), level))
            return "'" + word + "' is not <channel>=<level>";
        if (channel < 1 || channel > dmxChannels)
            return "channel " + std::to_string (channel) + " is not between 1 and 512";
        // There is no lower check here: readInteger takes no minus sign, so every level is at
        // least 0.
        if (level > 255)
            return "level " + std::to_string (level) + " of channel " + std::to_string (channel) +
                   " is not between 0 and 255";
        result.levels.emplace_back ((int)channel, (int)level);
    }
    return {};
}

std::string parseUniverse (const std::string& text, unsigned int& universe)
{
    long long value = 0;
    // More than 12 digits already fails in readInteger. The upper bound keeps the value inside
    // unsigned int.
    if (!readInteger (text, value) || value > 0xffffffffLL)
        return "universe '" + text + "' is not a number from 0 to 4294967295";
    universe = (unsigned int)value;
    return {};
}

//==============================================================================
float LightRig::Bank::levelAt (size_t index, double now) const
{
    // With from 0, to 200, start 10, length 2 and now 11, this returns 0 + 200 × 0.5 = 100. A cut
    // (length 0) returns `to` at once.
    if (length <= 0.0 || now >= start + length)
        return to[index];
    if (now <= start)
        return from[index];
    return from[index] + (to[index] - from[index]) * (float)((now - start) / length);
}

LightRig::Bank* LightRig::findBank (const std::string& name)
{
    for (auto& bank : banks)
        if (bank.name == name)
            return &bank;
    return nullptr;
}

void LightRig::addPreset (const PresetLevels& preset)
{
    auto* bank = findBank (preset.bank);
    if (bank == nullptr)
    {
        // push_back can move every Bank, so `bank` is taken again from back() rather than kept
        // from findBank.
        banks.push_back ({});
        bank = &banks.back();
        bank->name = preset.bank;
    }
    for (auto& [channel, level] : preset.levels)
    {
        // A new channel extends `channels`, `from` and `to` together, starting at 0, so the three
        // stay index-aligned.
        if (std::find (bank->channels.begin(), bank->channels.end(), channel) == bank->channels.end())
        {
            bank->channels.push_back (channel);
            bank->from.push_back (0.0f);
            bank->to.push_back (0.0f);
        }
    }
    // A later line for the same preset replaces the earlier one.
    bank->presets.erase (std::remove_if (bank->presets.begin(), bank->presets.end(),
                                         [&] (const PresetLevels& p) { return p.preset == preset.preset; }),
                         bank->presets.end());
    // The channels of a replaced preset stay owned by the bank.
    bank->presets.push_back (preset);
}

void LightRig::trigger (const std::string& bankName, const std::string& presetName, double fadeSeconds, double now)
{
    auto* bank = findBank (bankName);
    if (bank == nullptr)
        return;

    // Channels the preset does not name stay at 0 in the target. A name matching no preset
    // therefore fades the whole bank to 0.
    std::vector<float> target (bank->channels.size(), 0.0f);
    for (auto& preset : bank->presets)
    {
        if (preset.preset != presetName)
            continue;
        for (auto& [channel, level] : preset.levels)
        {
            // The search always finds the channel, because addPreset added every channel of every
            // stored preset.
            const auto index =
                std::find (bank->channels.begin(), bank->channels.end(), channel) - bank->channels.begin();
            target[(size_t)index] = (float)level;
        }
    }

    // The start points are sampled before `to` is replaced. A fade reversed mid-way therefore
    // starts from the level the channel has reached.
    for (size_t i = 0; i < bank->channels.size(); ++i)
        bank->from[i] = bank->levelAt (i, now);
    bank->to = target;
    bank->start = now;
    // A fade that is not a number, or below 0, is a cut.
    bank->length = (catchingUp || !(fadeSeconds > 0.0) || !std::isfinite (fadeSeconds)) ? 0.0 : fadeSeconds;
}

void LightRig::beginCatchUp (double now)
{
    // Only the first call takes the snapshot. A second begin keeps the levels from when the
    // catch-up began.
    if (!catchingUp)
        held = levelsAt (now);
    catchingUp = true;
}

void LightRig::endCatchUp()
{
    catchingUp = false;
}

void LightRig::blackout()
{
    for (auto& bank : banks)
    {
        std::fill (bank.from.begin(), bank.from.end(), 0.0f);
        std::fill (bank.to.begin(), bank.to.end(), 0.0f);
        // With a length of 0, levelAt returns `to`, which is now 0.
        bank.length = 0.0;
    }
    held.fill (0);
    catchingUp = false;
}

DmxLevels LightRig::levelsAt (double now) const
{
    if (catchingUp)
        return held;

    DmxLevels levels{};
    for (auto& bank : banks)
    {
        for (size_t i = 0; i < bank.channels.size(); ++i)
        {
            // Rounding and clamping keep the level within 0–255. Channels are numbered from 1, and
            // where two banks share a channel the higher level wins.
            const auto level = (std::uint8_t)std::lround (std::clamp (bank.levelAt (i, now), 0.0f, 255.0f));
            auto& channel = levels[(size_t)bank.channels[i] - 1];
            channel = std::max (channel, level);
        }
    }
    return levels;
}

bool LightRig::isFading (double now) const
{
    // No fade is reported during a catch-up, because the held levels do not move.
    if (catchingUp)
        return false;
    for (auto& bank : banks)
        if (bank.length > 0.0 && now < bank.start + bank.length)
            return true;
    return false;
}

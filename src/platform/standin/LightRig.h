#pragma once

// The looks of one lighting show and the levels they leave on a DMX universe. Each bank owns
// the channels its presets name; triggering a preset moves the bank's channels from where they
// stand to the preset's levels, linearly over the fade (0 is a cut). Channels a preset does not
// name go to 0, so a bank's "Off" is a look of zeros. Banks layer: a channel owned by two banks
// shows the higher of their levels.
//
// Time is whatever clock the caller passes in seconds, so the fades can be checked against a
// fake one. The class does not lock: its owner does.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int dmxChannels = 512;
using DmxLevels = std::array<std::uint8_t, dmxChannels>;

// A "preset=" line of the data file: "<bank>/<preset>: <channel>=<level> ...", channels
// 1-512, levels 0-255.
struct PresetLevels
{
    std::string bank, preset;
    std::vector<std::pair<int, int>> levels; // channel, level
};

// Reads the text after "preset=" into `result`; returns what is wrong with it, or nothing.
std::string parsePresetLevels (const std::string& text, PresetLevels& result);

// Reads the text after "universe=", an OLA universe number; returns what is wrong, or nothing.
std::string parseUniverse (const std::string& text, unsigned int& universe);

class LightRig
{
public:
    void addPreset (const PresetLevels&);

    // A bank the rig does not know, or one whose presets name no channel, changes nothing.
    void trigger (const std::string& bank, const std::string& preset, double fadeSeconds, double now);

    // While catching up every trigger is a cut and the levels stay as they stood when it began,
    // so the final look comes out at once at the end, with no fade replayed on the way.
    void beginCatchUp (double now);
    void endCatchUp();

    // Every channel to 0 at once; a catch-up under way ends with it (the show that goes
    // dark may never be told of its end).
    void blackout();

    DmxLevels levelsAt (double now) const;
    bool isFading (double now) const;

private:
    struct Bank
    {
        std::string name;
        std::vector<int> channels;
        std::vector<PresetLevels> presets;
        // Per owned channel: where the fade began and where it goes.
        std::vector<float> from, to;
        double start = 0.0, length = 0.0;

        float levelAt (size_t index, double now) const;
    };

    Bank* findBank (const std::string& name);

    std::vector<Bank> banks;
    bool catchingUp = false;
    DmxLevels held{};
};

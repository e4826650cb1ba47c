/*
 * Stands in for the lighting controller. It fills a table of function pointers that answer from
 * the shows it was given and passes most calls to record, then puts that table in place of
 * lightingControlTable. The destructor puts the previous table back. The lambdas capture nothing
 * and reach the instance through one file-level pointer, so the most recently constructed fake
 * answers every call. firing() gives back the recorded calls, leaving out the queries.
 */
#include "FakeLighting.h"

#include "engine/LightingHost.h"

#include <cstdio>

namespace
{
FakeLighting* installed = nullptr;
// Each name is returned as a pointer into this one string, which the next call to text overwrites.
std::string returned;

FakeLighting& fake()
{
    return *installed;
}

const FakeLighting::Show* current()
{
    // An index outside the list of shows counts as no show, so bank and preset queries then answer
    // with zero or an empty name.
    return fake().currentShow < fake().shows.size() ? &fake().shows[fake().currentShow] : nullptr;
}

const FakeLighting::Bank* findBank (const char* name)
{
    if (auto* show = current())
        for (auto& bank : show->banks)
            if (bank.name == name)
                return &bank;
    return nullptr;
}

const char* text (const std::string& value)
{
    returned = value;
    return returned.c_str();
}

std::string number (float value)
{
    char text[32];
    // %g drops the trailing zeros: 120 becomes "120" and 0.5 becomes "0.5".
    std::snprintf (text, sizeof (text), "%g", (double)value);
    return text;
}
} // namespace

FakeLighting::FakeLighting (std::vector<Show> s) : shows (std::move (s))
{
    installed = this;
    // Accepts the callbacks and keeps nothing, and records no call.
    table.registerHostCallbacks = [] (LightingHostCallbacks*) {};
    table.setTempo = [] (float bpm) { fake().record ("setTempo " + number (bpm)); };
    table.getNumShows = []
    {
        fake().record ("getNumShows");
        return (int)fake().shows.size();
    };
    table.getCurrentShowName = [] { return text (current() != nullptr ? current()->name : std::string()); };
    table.getShowName = [] (int i)
    {
        fake().record ("getShowName " + std::to_string (i));
        return text (i >= 0 && i < (int)fake().shows.size() ? fake().shows[(size_t)i].name : std::string());
    };
    table.loadShow = [] (const char* name)
    {
        fake().record (std::string ("loadShow ") + name);
        for (size_t i = 0; i < fake().shows.size(); ++i)
            if (fake().shows[i].name == name)
            {
                fake().currentShow = i;
                // The first show whose name matches becomes current and the call answers 1; an
                // unknown name answers 0 and leaves the current show as it was.
                return 1;
            }
        return 0;
    };
    table.getNumBanks = [] { return current() != nullptr ? (int)current()->banks.size() : 0; };
    table.getBankName = [] (int i)
    {
        fake().record ("getBankName " + std::to_string (i));
        return text (current() != nullptr && i >= 0 && i < (int)current()->banks.size()
                         ? current()->banks[(size_t)i].name
                         : std::string());
    };
    table.getNumPresets = [] (const char* bank)
    {
        auto* b = findBank (bank);
        return b != nullptr ? (int)b->presets.size() : 0;
    };
    table.getPresetName = [] (const char* bank, int i)
    {
        fake().record (std::string ("getPresetName ") + bank + " " + std::to_string (i));
        auto* b = findBank (bank);
        return text (b != nullptr && i >= 0 && i < (int)b->presets.size() ? b->presets[(size_t)i] : std::string());
    };
    table.triggerPreset = [] (const char* bank, const char* preset, float fade)
    { fake().record (std::string ("triggerPreset ") + bank + " " + preset + " " + number (fade)); };
    table.beginCatchUp = [] { fake().record ("beginCatchUp"); };
    table.endCatchUp = [] { fake().record ("endCatchUp"); };

    // Kept so that the destructor can put the previous table back.
    previous = lightingControlTable;
    lightingControlTable = &table;
}

FakeLighting::~FakeLighting()
{
    lightingControlTable = previous;
    installed = nullptr;
}

std::vector<std::string> FakeLighting::firing() const
{
    std::vector<std::string> lines;
    for (const auto& line : calls)
        if (line.rfind ("get", 0) != 0 && line.rfind ("loadShow", 0) != 0)
            lines.push_back (line);
    return lines;
}

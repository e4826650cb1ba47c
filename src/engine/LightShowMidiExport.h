#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <optional>
#include <vector>

// Turning a light show's cues into a Standard MIDI File: each cue becomes a bank note on
// channel 15 and a preset note on channel 16, numbered by their positions in the lighting
// controller's lists; a cue with a duration switches its bank off at its end. Building the file
// is kept apart from the dialogs and the database so that its bytes can be checked directly.
// Message thread.

// Moves t past every used time closer than gap (single precision throughout); never earlier.
// Infinity when no finite time lies far enough from every used time (an infinite gap).
float findFreeMidiExportTime (const std::vector<float>& usedTimes, float time, float minGap);

// The times an export has given its notes so far, searched as findFreeMidiExportTime searches
// them but without walking them all at every move: a cue among thousands at one time moves
// past them in one step. It gives the same times, bit for bit, for the same times added in the
// same order, and is quick while they lie at least the gap apart, as the times it finds do.
class MidiExportTimes
{
public:
    explicit MidiExportTimes (float minGap) : gap (minGap) {}

    float findFree (float time);
    void add (float time);

private:
    // The first used time (in the order added) within the gap of this one; -1 for none.
    int usedNear (float time) const;
    // The used time where a walk that met this one ends: the one whose landing is free.
    int walkEnd (int node);

    float gap;
    bool anyFinite = false;
    std::vector<float> times;
    // For each used time, the one that a time moved past it meets next; -1 when it lands free.
    std::vector<int> next;
    std::multimap<float, int> byTime;
    // The landings of the used times that land free, by time.
    std::multimap<float, int> freeLandings;
};

struct MidiExportCue
{
    float cueTime = 0.0f;     // seconds
    float cueDuration = 0.0f; // seconds, 0 for none
    juce::String bankName;
    juce::String presetName;
};

// The controller's bank and preset lists, as the export reads them.
class LightingPresetSource
{
public:
    virtual ~LightingPresetSource() = default;
    virtual juce::StringArray getBankNames() = 0;
    virtual juce::StringArray getPresetNames (const juce::String& bank) = 0;
};

struct LightingControlTable;

// The lists as the running controller gives them through its table; none without a table.
class ControlTablePresetSource final : public LightingPresetSource
{
public:
    explicit ControlTablePresetSource (const LightingControlTable* t) : table (t) {}
    juce::StringArray getBankNames() override;
    juce::StringArray getPresetNames (const juce::String& bank) override;

private:
    const LightingControlTable* table;
};

struct MidiExportSettings
{
    double ppq = 960.0;    // "exportPpqn"
    double minGapMs = 5.0; // "exportMinGap"
};

// A refusal to export: the title and message of the warning box that says why.
struct MidiExportProblem
{
    juce::String title;
    juce::String message;
};

struct MidiExportResult
{
    juce::MidiFile file;
    std::optional<MidiExportProblem> problem; // set when nothing may be written
};

// Builds the file for cues already in the light show's order, at the tempo the show plays
// (LightShowModel::tempoWithinLimits). Refuses a bank or preset numbered above 127 (a MIDI note
// can't carry it) and notes later than the file's last tick rather than write wrong notes. Cues
// whose bank, preset or "Off" preset the controller lacks are left out.
MidiExportResult buildLightShowMidiFile (const std::vector<MidiExportCue>& cues, float tempo, LightingPresetSource&,
                                         const MidiExportSettings&);

// The file's bytes as type 1.
juce::MemoryBlock writeMidiFileBytes (const juce::MidiFile&);

// The whole export after the cues are known: the empty check, the building, the save chooser
// and its questions, the write and the closing message. All boxes go through dialogs(); the
// chosen folder is kept in "exportMidiDir".
void exportCuesToMidiFile (const std::vector<MidiExportCue>& cues, float tempo, LightingPresetSource&);

// The export of a stored light show (-1 for none loaded): its cues in their stored order and its
// tempo, numbered through the running controller's table.
void exportLightShowToMidiFile (int lightShowId);

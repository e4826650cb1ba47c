#include "LightShowMidiExport.h"

#include "LightingHost.h"
#include "datastore/LightShowModel.h"
#include "platform/Dialogs.h"
#include "platform/WholeFileWrites.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Where a time that met a used one is moved: the gap and a little more past it.
float movedPast (float used, float minGap)
{
    float time = minGap + 0.0001f + used;

    // Late in a long show (or with a tiny gap) the sum rounds to a time still within the gap,
    // and the same used time would catch it for ever: take the next times up instead.
    while (time - used < minGap && time < std::numeric_limits<float>::infinity())
        time = std::nextafter (time, std::numeric_limits<float>::infinity());
    return time;
}
} // namespace

float findFreeMidiExportTime (const std::vector<float>& usedTimes, float time, float minGap)
{
    // Every move lands at least the gap past the used time that caused it, so no used time is
    // met twice and the search ends after at most one move per used time.
    for (size_t moves = 0; moves <= usedTimes.size(); ++moves)
    {
        const auto near = std::find_if (usedTimes.begin(), usedTimes.end(),
                                        [&] (float used) { return std::fabs (used - time) < minGap; });
        if (near == usedTimes.end())
            return time;

        time = movedPast (*near, minGap);
    }

    return std::numeric_limits<float>::infinity();
}

// Why it agrees with the plain search: that moves a time past the first used time, in the order
// they were added, that lies within the gap, and goes on from where it lands. So the walk from a
// used time goes on from the first used time within the gap of its landing, and a time added
// later can only change that when the landing met none before. The walks are kept as a forest:
// a root is a used time whose landing is free, and an added time takes in the roots whose
// landings it blocks. The used times lie at least the gap apart (each was found free), so only a
// few lie near any time.
float MidiExportTimes::findFree (float time)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // A gap of no length (or not a number) keeps every time; one without end moves every finite
    // time that has any finite used time beside it to infinity.
    if (!(gap > 0.0f))
        return time;
    if (std::isinf (gap))
        return std::isfinite (time) && anyFinite ? infinity : time;
    if (!std::isfinite (time))
        return time;

    const int near = usedNear (time);
    return near < 0 ? time : movedPast (times[(size_t)walkEnd (near)], gap);
}

void MidiExportTimes::add (float time)
{
    const int node = (int)times.size();
    times.push_back (time);
    next.push_back (-1);
    if (!std::isfinite (time))
        return;
    anyFinite = true;
    if (!(gap > 0.0f) || std::isinf (gap))
        return;

    byTime.emplace (time, node);

    for (auto it = freeLandings.lower_bound (time - 2.0f * gap);
         it != freeLandings.end() && it->first <= time + 2.0f * gap;)
    {
        if (std::fabs (it->first - time) < gap)
        {
            next[(size_t)it->second] = node;
            it = freeLandings.erase (it);
        }
        else
            ++it;
    }

    const float landing = movedPast (time, gap);
    if (!std::isfinite (landing))
        return;
    next[(size_t)node] = usedNear (landing);
    if (next[(size_t)node] < 0)
        freeLandings.emplace (landing, node);
}

int MidiExportTimes::usedNear (float time) const
{
    int first = -1;
    for (auto it = byTime.lower_bound (time - 2.0f * gap); it != byTime.end() && it->first <= time + 2.0f * gap; ++it)
        if (std::fabs (it->first - time) < gap && (first < 0 || it->second < first))
            first = it->second;
    return first;
}

int MidiExportTimes::walkEnd (int node)
{
    int end = node;
    while (next[(size_t)end] >= 0)
        end = next[(size_t)end];

    while (next[(size_t)node] >= 0)
    {
        const int following = next[(size_t)node];
        next[(size_t)node] = end;
        node = following;
    }
    return end;
}

juce::StringArray ControlTablePresetSource::getBankNames()
{
    return table != nullptr ? getLightingBankNames (*table) : juce::StringArray();
}

juce::StringArray ControlTablePresetSource::getPresetNames (const juce::String& bank)
{
    return table != nullptr ? getLightingPresetNames (*table, bank) : juce::StringArray();
}

namespace
{
const int bankChannel = 15;
const int presetChannel = 16;

// A note's length: single-precision 0.1 s, widened.
const double noteLengthSeconds = (double)0.1f;

// The latest tick a Standard MIDI File can hold: a delta time has at most four 7-bit bytes.
const double maxMidiFileTick = 0x0fffffff;

struct TrackBuilder
{
    std::vector<juce::MidiMessage> events;
    double beatsPerSecond = 0.0;
    double ppq = 0.0;

    void add (juce::MidiMessage message, double seconds)
    {
        // Rounded here, as the writer would, so that events sharing a tick keep the order in
        // which they were added.
        message.setTimeStamp ((double)juce::roundToInt (seconds * beatsPerSecond * ppq));
        events.push_back (std::move (message));
    }

    // The events in time order, each tick's in the order added. (The sequence would insert each
    // one by walking back from its end: past every later note, for each of thousands of cues.)
    juce::MidiMessageSequence track()
    {
        std::stable_sort (events.begin(), events.end(),
                          [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                          { return a.getTimeStamp() < b.getTimeStamp(); });
        juce::MidiMessageSequence sequence;
        for (const auto& event : events)
            sequence.addEvent (event);
        return sequence;
    }

    // Whether notes at this time still fit in the file (false for an infinite or undefined time).
    bool fits (double seconds) const { return (seconds + noteLengthSeconds) * beatsPerSecond * ppq <= maxMidiFileTick; }

    void addNotes (int bankNote, int presetNote, double seconds)
    {
        add (juce::MidiMessage::noteOn (bankChannel, bankNote, (juce::uint8)127), seconds);
        add (juce::MidiMessage::noteOn (presetChannel, presetNote, (juce::uint8)127), seconds);
        add (juce::MidiMessage::noteOff (bankChannel, bankNote, (juce::uint8)0), seconds + noteLengthSeconds);
        add (juce::MidiMessage::noteOff (presetChannel, presetNote, (juce::uint8)0), seconds + noteLengthSeconds);
    }
};

MidiExportProblem outOfRange (const juce::String& what, const juce::String& name, int index)
{
    return {"Cannot export lightshow", what + " '" + name + "' is number " + juce::String (index) +
                                           " in the lighting controller's list, but MIDI notes only go up to 127."};
}

MidiExportProblem tooLate()
{
    return {"Cannot export lightshow",
            "The cues reach past the latest time a MIDI file can hold at this tempo and PPQN."};
}
} // namespace

MidiExportResult buildLightShowMidiFile (const std::vector<MidiExportCue>& cues, float tempo,
                                         LightingPresetSource& source, const MidiExportSettings& settings)
{
    MidiExportResult result;

    // The tempo the show plays at: its microseconds per quarter note fit the tempo event's three
    // bytes, and its ticks the file, as the song editor's slider has it.
    tempo = LightShowModel::tempoWithinLimits (tempo);

    const auto bankNames = source.getBankNames();
    const auto ppq = settings.ppq;

    TrackBuilder builder;
    builder.beatsPerSecond = (double)tempo / 60.0;
    builder.ppq = ppq;
    builder.add (juce::MidiMessage::tempoMetaEvent ((int)(1000000.0 / ((double)tempo / 60.0))), 0.0);

    MidiExportTimes usedTimes ((float)settings.minGapMs * 0.001f);

    for (auto& cue : cues)
    {
        const float start = usedTimes.findFree (cue.cueTime);
        usedTimes.add (start);

        const int bankIndex = bankNames.indexOf (cue.bankName);
        if (bankIndex < 0)
            continue;

        const auto presetNames = source.getPresetNames (cue.bankName);
        const int presetIndex = presetNames.indexOf (cue.presetName);
        if (presetIndex < 0)
            continue;

        const int offIndex = presetNames.indexOf ("Off");
        if (cue.cueDuration != 0.0f && offIndex < 0)
            continue;

        if (bankIndex > 127)
        {
            result.problem = outOfRange ("Bank", cue.bankName, bankIndex);
            return result;
        }
        if (presetIndex > 127)
        {
            result.problem = outOfRange ("Preset", cue.presetName, presetIndex);
            return result;
        }
        if (cue.cueDuration != 0.0f && offIndex > 127)
        {
            result.problem = outOfRange ("Preset", "Off", offIndex);
            return result;
        }

        if (!builder.fits (start))
        {
            result.problem = tooLate();
            return result;
        }
        builder.addNotes (bankIndex, presetIndex, (double)start);

        if (cue.cueDuration != 0.0f)
        {
            const float end = usedTimes.findFree (start + cue.cueDuration);
            usedTimes.add (end);
            if (!builder.fits (end))
            {
                result.problem = tooLate();
                return result;
            }
            builder.addNotes (bankIndex, offIndex, (double)end);
        }
    }

    result.file.setTicksPerQuarterNote (juce::roundToInt (ppq));
    result.file.addTrack (builder.track());
    return result;
}

juce::MemoryBlock writeMidiFileBytes (const juce::MidiFile& file)
{
    juce::MemoryOutputStream stream;
    file.writeTo (stream, 1);
    return stream.getMemoryBlock();
}

void exportCuesToMidiFile (const std::vector<MidiExportCue>& cues, float tempo, LightingPresetSource& source)
{
    if (cues.empty())
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, "Nothing to export!", "Lightshow contains no cues");
        return;
    }

    auto& settings = userSettings();
    MidiExportSettings exportSettings;
    exportSettings.ppq = readWholeNumberSetting ("exportPpqn", 960, minExportPpqn, maxExportPpqn);
    exportSettings.minGapMs = readNumberSetting ("exportMinGap", 5.0, 0.0, maxExportMinGapMs);

    const auto built = buildLightShowMidiFile (cues, tempo, source, exportSettings);

    if (built.problem)
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, built.problem->title, built.problem->message);
        return;
    }

    const auto bytes = writeMidiFileBytes (built.file);

    for (;;)
    {
        Dialogs::ChooserRequest request;
        request.mode = Dialogs::ChooserMode::saveFile;
        request.title = "Export lightshow to MIDI file...";
        request.patterns = "*.mid";
        request.warnAboutOverwriting = false; // the export asks its own question
        const auto lastFolder = settings.getValue ("exportMidiDir", {});
        request.initialLocation = juce::File::isAbsolutePath (lastFolder)
                                      ? juce::File (lastFolder)
                                      : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

        const auto chosen = dialogs().chooseFiles (request);
        if (chosen.isEmpty())
            return;

        const auto file = chosen.getFirst();
        settings.setValue ("exportMidiDir", file.getParentDirectory().getFullPathName());

        if (file.exists() && !dialogs().showOkCancelBox (Dialogs::Icon::none, "Overwrite?",
                                                         "Do you want to overwrite the existing file?", "Yes", "No"))
            continue;

        if (file.getFileExtension() != ".mid")
        {
            dialogs().showMessageBox (Dialogs::Icon::warning, "Filename incorrect",
                                      "Your MIDI file should end with '.mid' (e.g. 'MySong.mid'");
            continue;
        }

        // Written beside the earlier export, which stays as it was when the drive is full.
        if (!replaceWithBytesWhole (file, bytes.getData(), bytes.getSize()))
        {
            dialogs().showMessageBox (Dialogs::Icon::warning, "Error",
                                      "Could not save the MIDI file! Please try choosing a different location");
            continue;
        }

        dialogs().showMessageBox (Dialogs::Icon::warning, "Export finished",
                                  "Lightshow successfully exported to MIDI file.");
        return;
    }
}

void exportLightShowToMidiFile (int lightShowId)
{
    if (lightShowId == -1)
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, "No lightshow loaded", "Please load a lightshow first");
        return;
    }

    const LightShowModel lightShow (lightShowId);
    std::vector<MidiExportCue> cues;

    for (auto& cue : lightShow.getCues())
        cues.push_back ({cue.getFloat ("CueTime"), cue.getFloat ("CueDuration"), cue.getString ("BankName"),
                         cue.getString ("PresetName")});

    ControlTablePresetSource source (lightingControlTable);
    exportCuesToMidiFile (cues, lightShow.getTempo(), source);
}

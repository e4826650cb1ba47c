// The show engine in the program's own setting: the waveform editor's timer fires a long light
// show while the main player plays on JACK's dummy device (which the test command starts),
// with the stand-in lighting controller in the graph and MIDI chunks sent to a fake output.
// Each fire's lateness (the heard track position at the call minus the object's time) is
// written to "show-engine-lateness.txt" in the working folder.
#include "EngineFixtures.h"
#include "FakeMidiPorts.h"
#include "LibraryFixture.h"
#include "LightingTestSupport.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/MidiChunkSink.h"
#include "datastore/MidiEventModel.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GraphDocumentComponent.h"
#include "engine/GraphLightingHost.h"
#include "engine/LightingHost.h"
#include "engine/MidiServer.h"
#include "settings/AppState.h"
#include "settings/AudioFormats.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/songeditor/WaveEditor.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace
{
constexpr double showSeconds = 120.0;

// The track position the audience hears now, as the engine computes it.
double heardPosition()
{
    return ShowEngine::getMainPlayerPosition() - (double)FilePlayerProcessor::getMainOutputLatency();
}

// Where every trigger and chunk went, and when.
struct FireLog
{
    std::vector<double> triggerPositions;
    std::vector<double> chunkPositions;
};

FireLog* fireLog = nullptr;
LightingControlTable* controllerTable = nullptr;

// The controller's own table with the trigger timed on its way through.
LightingControlTable timedTable (LightingControlTable& real)
{
    controllerTable = &real;
    auto table = real;
    table.triggerPreset = [] (const char* bank, const char* preset, float fade)
    {
        fireLog->triggerPositions.push_back (heardPosition());
        controllerTable->triggerPreset (bank, preset, fade);
    };
    return table;
}

// The main window's route of chunks to the MIDI output server, timed on its way through.
class TimedServerSink final : public MidiChunkSink
{
public:
    double getPositionSampleRate() const override { return MidiServer::getInstance()->getPositionSampleRate(); }
    void sendBuffers (const MidiBuffersByDevice& buffers, double positionSampleRate) override
    {
        fireLog->chunkPositions.push_back (heardPosition());
        MidiServer::getInstance()->sendBuffers (buffers, positionSampleRate);
    }
};

struct Event
{
    double time;
    std::string text;
};

std::vector<double> latenessOf (const std::vector<double>& positions, const std::vector<Event>& events)
{
    std::vector<double> lateness;
    for (size_t i = 0; i < positions.size() && i < events.size(); ++i)
        lateness.push_back (positions[i] - events[i].time);
    return lateness;
}

class ShowEngineOnJack : public LibraryFixture
{
};
} // namespace

TEST_F (ShowEngineOnJack, LongLightShowFiresEveryCueAndChunkOnceInOrder)
{
    if (std::getenv ("KE_JACK_RUNNING") == nullptr)
        GTEST_SKIP() << "needs the JACK dummy server that the test command starts";

    juce::ScopedJuceInitialiser_GUI gui;
    registerAudioFormats (audioFormatManager);
    registerPluginFormats (pluginFormatManager);
    openFreshLibrary();

    LightingInstall install;
    install.install (LightingProduct::kestruneActive, "show=Main\nbank=Wash: Off, A, B, C\nbank=Spots: Off, A, B, C\n");

    juce::AudioDeviceManager deviceManager;
    deviceManager.getAvailableDeviceTypes();
    deviceManager.setCurrentAudioDeviceType ("JACK", true);
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = "system";
    setup.inputDeviceName = {};
    setup.useDefaultOutputChannels = true;
    ASSERT_EQ (deviceManager.setAudioDeviceSetup (setup, true), "");
    auto* device = deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);

    auto component = std::make_unique<GraphDocumentComponent> (deviceManager);
    juce::KnownPluginList knownPlugins;
    juce::VSTPluginFormat vstFormat;
    GraphLightingHost host (*component, knownPlugins, vstFormat);
    LightingStartup startup (host);
    {
        ScopedExitCatcher exitCatcher;
        ASSERT_NO_THROW (startup.run()) << dialogs.titles().joinIntoString (" | ");
    }
    host.keepConnecting (startup);
    ASSERT_NE (lightingControlTable, nullptr);

    FakeMidiPorts ports ({"Fake Out"});
    MidiServer::SampleRates rates;
    rates.audioDevice = [device] { return device->getCurrentSampleRate(); };
    MidiServer::getInstance()->setSampleRates (std::move (rates));
    TimedServerSink sink;
    setMidiChunkSink (&sink);

    // 500 cues (every fourth with a length) and 50 memos, each sending a chunk of one note at
    // its start and one at its end; no two events within 50 ms of each other.
    const int trackId = addTrack ("Long");
    LightShowModel show;
    show.create (trackId, "Long show", "Main", "", 120.0f);
    auto& database = *KeDatabase::getInstance();
    database.execDML ("BEGIN");
    for (int i = 0; i < 500; ++i)
        show.addCue (i % 2 == 0 ? "Wash" : "Spots", juce::String::charToString ((juce::juce_wchar) ('A' + i % 3)),
                     0.5f + 0.238f * (float)i, i % 4 == 3 ? 0.11f : 0.0f, 0.5f, 1.0f);
    database.execDML ("COMMIT");
    for (int k = 0; k < 50; ++k)
    {
        int chunks[2];
        for (int end = 0; end < 2; ++end)
        {
            MidiEventModel chunk;
            chunk.create ("Show", "Memo " + juce::String (k) + (end ? " end" : " start"));
            chunk.addMessage (0.0f, "Fake Out", 0, 144, 2 * k + end, 100);
            chunks[end] = chunk.getId();
        }
        show.addMemo ("Memo " + juce::String (k), {}, 0.6f + 2.37f * (float)k, 0, chunks[0], chunks[1], 1.0f);
    }

    auto track =
        writeConstantWav (folder.getChildFile ("long.wav"), device->getCurrentSampleRate(), showSeconds + 3.0, 0.1f);
    mainFilePlayer->preloadFile (track.getFullPathName(), 0.0, 0.0);
    ASSERT_TRUE (mainFilePlayer->selectFile (track.getFullPathName(), false, 0.0, 0.0));

    WaveEditor editor;
    editor.lightShowId = show.getId();
    editor.refreshFromDb (false);

    std::vector<Event> triggers, chunkEvents;
    for (auto* object : editor.objects)
    {
        if (auto* cue = dynamic_cast<TimelineCue*> (object))
        {
            ASSERT_TRUE (cue->enabled);
            const auto start = "triggerPreset '" + cue->bankName + "' '" + cue->presetName + "' 0.500";
            triggers.push_back ({cue->time, start.toStdString()});
            if (cue->length > 0.0)
                triggers.push_back (
                    {cue->time + cue->length, "triggerPreset '" + cue->bankName.toStdString() + "' 'Off' 1.000"});
        }
        else if (object->getObjectType() == TimelineObj::memoType)
        {
            chunkEvents.push_back ({object->time, {}});
            chunkEvents.push_back ({object->time + object->length, {}});
        }
    }
    std::stable_sort (triggers.begin(), triggers.end(), [] (auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort (chunkEvents.begin(), chunkEvents.end(), [] (auto& a, auto& b) { return a.time < b.time; });

    FireLog log;
    fireLog = &log;
    auto timed = timedTable (*lightingControlTable);
    lightingControlTable = &timed;
    install.getLogFile().deleteFile();
    appInitialised = true;

    FilePlayerProcessor::startBoth (0.0);
    // Until the track has been heard past the show's end and the show's clock has fired as many
    // triggers and notes as the show holds, not for the show's length of wall time: a loaded
    // machine's server runs fewer cycles than its clock, and its clock thread may be held back
    // past the end of the sound; a stop before then would cut the last objects. Which ones, and
    // in what order, is checked below.
    const auto triggersFired = [&install]
    {
        int fired = 0;
        for (const auto& line : juce::StringArray::fromLines (install.readLog()))
            fired += line.startsWith ("triggerPreset") ? 1 : 0;
        return fired;
    };
    const auto notesSent = [&ports]
    {
        int sent = 0;
        for (const auto& message : ports.sent())
            sent += message.message.isNoteOn() ? 1 : 0;
        return sent;
    };
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) (showSeconds * 3000.0);
    while ((heardPosition() < showSeconds + 0.5 || triggersFired() < (int)triggers.size() || notesSent() < 100) &&
           juce::Time::getMillisecondCounter() < giveUpAt)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    FilePlayerProcessor::stopBoth (0.0);
    appInitialised = false;
    lightingControlTable = controllerTable;
    fireLog = nullptr;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    std::vector<std::string> triggered;
    for (const auto& line : juce::StringArray::fromLines (install.readLog()))
        if (line.startsWith ("triggerPreset"))
            triggered.push_back (line.toStdString());
    std::vector<std::string> expected;
    for (const auto& e : triggers)
        expected.push_back (e.text);
    EXPECT_EQ (triggered, expected);

    std::vector<int> notes;
    for (const auto& sent : ports.sent())
        if (sent.device == "Fake Out" && sent.message.isNoteOn())
            notes.push_back (sent.message.getNoteNumber());
    std::vector<int> expectedNotes;
    for (int n = 0; n < 100; ++n)
        expectedNotes.push_back (n);
    EXPECT_EQ (notes, expectedNotes);

    // The lateness of every fire, for the record; timing goals are judged from this file,
    // not asserted by a test.
    auto lateness = latenessOf (log.triggerPositions, triggers);
    const auto chunkLateness = latenessOf (log.chunkPositions, chunkEvents);
    juce::String report;
    for (size_t i = 0; i < lateness.size(); ++i)
        report << "cue " << triggers[i].time << " " << juce::String (lateness[i] * 1000.0, 2) << " ms\n";
    for (size_t i = 0; i < chunkLateness.size(); ++i)
        report << "chunk " << chunkEvents[i].time << " " << juce::String (chunkLateness[i] * 1000.0, 2) << " ms\n";
    lateness.insert (lateness.end(), chunkLateness.begin(), chunkLateness.end());
    std::sort (lateness.begin(), lateness.end());
    if (!lateness.empty())
    {
        const auto at = [&] (double q) { return lateness[(size_t)(q * (double)(lateness.size() - 1))] * 1000.0; };
        const auto summary = "fires " + juce::String ((int)lateness.size()) + ", lateness ms: min " +
                             juce::String (lateness.front() * 1000.0, 2) + ", median " + juce::String (at (0.5), 2) +
                             ", p99 " + juce::String (at (0.99), 2) + ", max " +
                             juce::String (lateness.back() * 1000.0, 2);
        report = summary + "\n" + report;
        std::cout << summary << std::endl;
    }
    juce::File::getCurrentWorkingDirectory().getChildFile ("show-engine-lateness.txt").replaceWithText (report);

    setMidiChunkSink (nullptr);
    MidiServer::deleteInstance();
    component = nullptr;
    deviceManager.closeAudioDevice();
}

// Both players through the graph on a real, paced audio device: JACK's dummy backend, which
// the test command starts. The test's own JACK client stands in for the sound card's outputs,
// so what each output receives can be measured.
#include "EngineFixtures.h"
#include "Waiting.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GraphDocumentComponent.h"
#include "engine/PluginFormats.h"
#include "settings/AudioFormats.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
constexpr int numProbePorts = 4;

// libjack is loaded at run time, as JUCE loads it, so the test binary needs no link to it.
class JackProbe
{
public:
    JackProbe()
    {
        library = dlopen ("libjack.so.0", RTLD_NOW);
        if (library == nullptr)
            return;

        clientOpen = (decltype (clientOpen))dlsym (library, "jack_client_open");
        portRegister = (decltype (portRegister))dlsym (library, "jack_port_register");
        setProcess = (decltype (setProcess))dlsym (library, "jack_set_process_callback");
        activate = (decltype (activate))dlsym (library, "jack_activate");
        getBuffer = (decltype (getBuffer))dlsym (library, "jack_port_get_buffer");
        deactivate = (decltype (deactivate))dlsym (library, "jack_deactivate");
        clientClose = (decltype (clientClose))dlsym (library, "jack_client_close");

        name = "keprobe" + juce::String (juce::Random().nextInt (1000000));
        jack_status_t status{};
        client = clientOpen (name.toRawUTF8(), JackNoStartServer, &status);
        if (client == nullptr)
            return;

        for (int i = 0; i < numProbePorts; ++i)
            ports[(size_t)i] = portRegister (client, ("in_" + juce::String (i + 1)).toRawUTF8(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

        setProcess (client, &JackProbe::process, this);
        activate (client);
    }

    ~JackProbe()
    {
        if (client != nullptr)
        {
            deactivate (client);
            clientClose (client);
        }
        if (library != nullptr)
            dlclose (library);
    }

    bool isOpen() const { return client != nullptr; }
    const juce::String& getName() const { return name; }

    void resetPeaks()
    {
        for (auto& p : peaks)
            p = 0.0f;
    }

    float getPeak (int port) const { return peaks[(size_t)port].load(); }

private:
    // The port buffers read here are JACK's shared memory, written by the device's client in its
    // own cycle; the JACK server runs that cycle before this one, through futexes that
    // ThreadSanitizer cannot see, so it is told not to watch these reads, as it could not watch
    // a sound card's.
    __attribute__ ((no_sanitize ("thread"))) static int process (jack_nframes_t numFrames, void* arg)
    {
        auto& self = *static_cast<JackProbe*> (arg);
        for (size_t p = 0; p < numProbePorts; ++p)
        {
            auto* data = static_cast<const float*> (self.getBuffer (self.ports[p], numFrames));
            float peak = self.peaks[p].load();
            for (jack_nframes_t i = 0; i < numFrames; ++i)
                peak = std::max (peak, std::abs (data[i]));
            self.peaks[p] = peak;
        }
        return 0;
    }

    void* library = nullptr;
    jack_client_t* (*clientOpen) (const char*, jack_options_t, jack_status_t*, ...) = nullptr;
    jack_port_t* (*portRegister) (jack_client_t*, const char*, const char*, unsigned long, unsigned long) = nullptr;
    int (*setProcess) (jack_client_t*, JackProcessCallback, void*) = nullptr;
    int (*activate) (jack_client_t*) = nullptr;
    void* (*getBuffer) (jack_port_t*, jack_nframes_t) = nullptr;
    int (*deactivate) (jack_client_t*) = nullptr;
    int (*clientClose) (jack_client_t*) = nullptr;

    juce::String name;
    jack_client_t* client = nullptr;
    std::array<jack_port_t*, numProbePorts> ports{};
    std::array<std::atomic<float>, numProbePorts> peaks{};
};

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

TEST (GraphPlaybackOnJack, TrackPlaysOnOutputsOneAndTwoAndClickOnThreeAndFour)
{
    if (std::getenv ("KE_JACK_RUNNING") == nullptr)
        GTEST_SKIP() << "needs the JACK dummy server that the test command starts";

    juce::ScopedJuceInitialiser_GUI gui;
    registerAudioFormats (audioFormatManager);
    registerPluginFormats (pluginFormatManager);

    JackProbe probe;
    ASSERT_TRUE (probe.isOpen());

    juce::AudioDeviceManager deviceManager;
    deviceManager.getAvailableDeviceTypes();
    deviceManager.setCurrentAudioDeviceType ("JACK", true);
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = probe.getName();
    setup.inputDeviceName = {};
    setup.useDefaultOutputChannels = false;
    setup.outputChannels.clear();
    setup.outputChannels.setRange (0, numProbePorts, true);
    ASSERT_EQ (deviceManager.setAudioDeviceSetup (setup, true), "");
    auto* device = deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), numProbePorts);
    const double rate = device->getCurrentSampleRate();

    auto track = writeConstantWav (testFolder().getChildFile ("track.wav"), rate, 4.0, 0.5f);
    auto click = writeConstantWav (testFolder().getChildFile ("click.wav"), rate, 4.0, 0.25f);

    auto component = std::make_unique<GraphDocumentComponent> (deviceManager);
    auto& graph = component->getGraph();
    ASSERT_TRUE (graph.addConnection (4, 0, 3, 0));
    ASSERT_TRUE (graph.addConnection (4, 1, 3, 1));
    ASSERT_TRUE (graph.addConnection (5, 0, 3, 2));
    ASSERT_TRUE (graph.addConnection (5, 1, 3, 3));

    mainFilePlayer->preloadFile (track.getFullPathName(), 0.0, 0.0);
    clickFilePlayer->preloadFile (click.getFullPathName(), 0.0, 0.0);
    ASSERT_TRUE (mainFilePlayer->selectFile (track.getFullPathName(), false, 0.0, 0.0));
    ASSERT_TRUE (clickFilePlayer->selectFile (click.getFullPathName(), false, 0.0, 0.0));
    pump (300);

    // Heard from a third of a second into the track (past its start) for half a second more,
    // by the track's own position.
    FilePlayerProcessor::startBoth (0.0);
    ASSERT_TRUE (pumpUntil ([] { return mainFilePlayer->getPosition() > 0.3; }));
    probe.resetPeaks();
    const double heardFrom = mainFilePlayer->getPosition();
    ASSERT_TRUE (pumpUntil ([&] { return mainFilePlayer->getPosition() > heardFrom + 0.5; }));

    EXPECT_TRUE (mainFilePlayer->isPlaying());
    EXPECT_FLOAT_EQ (probe.getPeak (0), 0.5f);
    EXPECT_FLOAT_EQ (probe.getPeak (1), 0.5f);
    EXPECT_FLOAT_EQ (probe.getPeak (2), 0.25f);
    EXPECT_FLOAT_EQ (probe.getPeak (3), 0.25f);

    // Deleting the component takes the graph off the device, which keeps running.
    component = nullptr;
    EXPECT_EQ (mainFilePlayer, nullptr);
    EXPECT_EQ (FilePlayerProcessor::getDeviceManager(), nullptr);
    pump (100);
    probe.resetPeaks();
    pump (300);

    EXPECT_NE (deviceManager.getCurrentAudioDevice(), nullptr);
    for (int port = 0; port < numProbePorts; ++port)
        EXPECT_EQ (probe.getPeak (port), 0.0f) << port;

    deviceManager.closeAudioDevice();
}

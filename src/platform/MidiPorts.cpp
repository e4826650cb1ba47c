#include "MidiPorts.h"

#include <atomic>
#include <map>

namespace
{
std::atomic<MidiPorts*> installedPorts{nullptr};

juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (auto& device : devices)
        names.add (device.name);
    return names;
}

juce::String identifierFor (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    for (auto& device : devices)
        if (device.name == name)
            return device.identifier;
    return {};
}

class JuceOutputPort final : public MidiOutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> device) : output (std::move (device)) {}

    juce::String getName() const override { return output->getName(); }
    void sendMessageNow (const juce::MidiMessage& m) override { output->sendMessageNow (m); }
    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
    {
        output->sendBlockOfMessages (buffer, startMs, sampleRate);
    }
    void startBackgroundThread() override { output->startBackgroundThread(); }
    void stopBackgroundThread() override { output->stopBackgroundThread(); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

class JuceInputPort final : public MidiInputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<juce::MidiInput> device) : input (std::move (device)) {}

    juce::String getName() const override { return input->getName(); }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};
// Messages of a block wait, ordered by their time, until this thread writes them at that time.
class MidiLogOutput final : public MidiOutputPort, private juce::Thread
{
public:
    explicit MidiLogOutput (const juce::File& file) : juce::Thread ("MIDI log"), logFile (file) {}
    ~MidiLogOutput() override { stopBackgroundThread(); }

    juce::String getName() const override { return MidiLogPorts::outputName; }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (lock);
        write (message);
    }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
    {
        {
            const juce::ScopedLock sl (lock);
            for (const auto metadata : buffer)
                pending.emplace (startMs + 1000.0 * metadata.samplePosition / sampleRate, metadata.getMessage());
        }
        notify();
    }

    void startBackgroundThread() override { startThread(); }
    void stopBackgroundThread() override { stopThread (2000); }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            int waitMs = 100;
            {
                const juce::ScopedLock sl (lock);
                const double now = juce::Time::getMillisecondCounterHiRes();
                while (!pending.empty() && pending.begin()->first <= now)
                {
                    write (pending.begin()->second);
                    pending.erase (pending.begin());
                }
                if (!pending.empty())
                    waitMs = juce::jlimit (1, 100, (int)(pending.begin()->first - now));
            }
            wait (waitMs);
        }
    }

    // Called with the lock held, so lines never interleave.
    void write (const juce::MidiMessage& message)
    {
        auto line = juce::String (juce::Time::getMillisecondCounterHiRes(), 3) + " " +
                    juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toLowerCase() + "\n";
        logFile.appendText (line, false, false, "\n");
    }

    juce::File logFile;
    juce::CriticalSection lock;
    std::multimap<double, juce::MidiMessage> pending;
};
} // namespace

MidiLogPorts::MidiLogPorts (const juce::File& file) : logFile (file) {}

juce::StringArray MidiLogPorts::getOutputNames()
{
    return {outputName};
}

juce::StringArray MidiLogPorts::getInputNames()
{
    return {};
}

std::unique_ptr<MidiOutputPort> MidiLogPorts::openOutput (int index)
{
    return index == 0 ? std::make_unique<MidiLogOutput> (logFile) : nullptr;
}

std::unique_ptr<MidiInputPort> MidiLogPorts::openInput (const juce::String&, juce::MidiInputCallback*)
{
    return nullptr;
}

bool MidiLogPorts::isInputEnabled (const juce::String&, const juce::AudioDeviceManager&)
{
    return false;
}

juce::StringArray JuceMidiPorts::getOutputNames()
{
    return namesOf (juce::MidiOutput::getAvailableDevices());
}

juce::StringArray JuceMidiPorts::getInputNames()
{
    return namesOf (juce::MidiInput::getAvailableDevices());
}

std::unique_ptr<MidiOutputPort> JuceMidiPorts::openOutput (int index)
{
    const auto devices = juce::MidiOutput::getAvailableDevices();
    if (!juce::isPositiveAndBelow (index, devices.size()))
        return nullptr;

    if (auto device = juce::MidiOutput::openDevice (devices[index].identifier))
        return std::make_unique<JuceOutputPort> (std::move (device));

    return nullptr;
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput (const juce::String& name, juce::MidiInputCallback* callback)
{
    auto id = identifierFor (juce::MidiInput::getAvailableDevices(), name);
    if (id.isEmpty())
        return nullptr;

    if (auto device = juce::MidiInput::openDevice (id, callback))
        return std::make_unique<JuceInputPort> (std::move (device));

    return nullptr;
}

bool JuceMidiPorts::isInputEnabled (const juce::String& name, const juce::AudioDeviceManager& deviceManager)
{
    const auto id = identifierFor (juce::MidiInput::getAvailableDevices(), name);
    return id.isNotEmpty() && deviceManager.isMidiInputDeviceEnabled (id);
}

MidiPorts& midiPorts()
{
    if (auto* replacement = installedPorts.load())
        return *replacement;

    const auto logPath = juce::SystemStats::getEnvironmentVariable ("KE_MIDI_LOG", {});
    if (juce::File::isAbsolutePath (logPath))
    {
        static MidiLogPorts log {juce::File (logPath)};
        return log;
    }

    static JuceMidiPorts system;
    return system;
}

void setMidiPorts (MidiPorts* replacement)
{
    installedPorts = replacement;
}

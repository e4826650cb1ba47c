#include "MidiPorts.h"

#include <atomic>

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
} // namespace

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
    static JuceMidiPorts system;

    if (auto* replacement = installedPorts.load())
        return *replacement;

    return system;
}

void setMidiPorts (MidiPorts* replacement)
{
    installedPorts = replacement;
}

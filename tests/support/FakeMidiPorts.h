#pragma once

#include "platform/MidiPorts.h"

#include <map>

// MIDI devices for tests: outputs record what was sent to them, inputs deliver messages that
// a test injects, from a thread of the test's choosing. Installed for its lifetime.
class FakeMidiPorts final : public MidiPorts
{
public:
    struct Sent
    {
        juce::String device;
        juce::MidiMessage message;
        double millisecondCounterToStartAt = 0; // 0 for messages sent at once
        double sampleRate = 0;
        int samplePosition = -1; // position in its block, -1 for messages sent at once
        int deviceIndex = -1;    // which listed output, for devices that share a name
    };

    explicit FakeMidiPorts (juce::StringArray outputs = {}, juce::StringArray inputs = {});
    ~FakeMidiPorts() override;

    // Names that are listed but fail to open.
    juce::StringArray failingOutputs;

    std::vector<Sent> sent() const;
    int openOutputCount (const juce::String& name) const;

    // Delivers a message to every started input of that name, on the calling thread.
    void inject (const juce::String& inputName, const juce::MidiMessage&);

    juce::StringArray getOutputNames() override { return outputNames; }
    juce::StringArray getInputNames() override { return inputNames; }
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback*) override;
    // Every listed input counts as switched on but those named here.
    bool isInputEnabled (const juce::String& name, const juce::AudioDeviceManager&) override
    {
        return inputNames.contains (name) && !disabledInputs.contains (name);
    }

    juce::StringArray disabledInputs;

private:
    friend class FakeOutput;
    friend class FakeInput;

    juce::StringArray outputNames, inputNames;
    mutable juce::CriticalSection lock;
    std::vector<Sent> record;
    std::map<juce::String, int> opens;
    struct Listener
    {
        juce::String name;
        juce::MidiInputCallback* callback;
        bool started;
        const void* owner;
    };
    std::vector<Listener> listeners;
};

#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>

// An opened MIDI output. Messages of a block are emitted by the port's own background thread
// at their time stamps. Threads: opened and started on the message thread; blocks are sent and
// cleared from the message thread or the show's clock.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    virtual juce::String getName() const = 0;
    virtual void sendMessageNow (const juce::MidiMessage&) = 0;
    virtual void sendBlockOfMessages (const juce::MidiBuffer&, double millisecondCounterToStartAt,
                                      double samplesPerSecondForBuffer) = 0;
    virtual void startBackgroundThread() = 0;
    virtual void stopBackgroundThread() = 0;
    // Drops the messages of blocks that are not out yet.
    virtual void clearAllPendingMessages() {}
};

// An opened MIDI input; its messages reach the callback on the driver's thread once started.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;

    virtual juce::String getName() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The MIDI devices of the system, listed and opened by name.
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    virtual juce::StringArray getOutputNames() = 0;
    virtual juce::StringArray getInputNames() = 0;

    // The output at that index of getOutputNames(): by index, because two devices may share a
    // name. nullptr when there is no such device or it cannot be opened.
    virtual std::unique_ptr<MidiOutputPort> openOutput (int index) = 0;
    // nullptr when no device has that name or it cannot be opened.
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback*) = 0;

    // Whether the user has switched that input on in the device manager's settings.
    virtual bool isInputEnabled (const juce::String& name, const juce::AudioDeviceManager&) = 0;
};

// JUCE's devices, or the MIDI log when KE_MIDI_LOG names a file (see MidiLogPorts), unless a
// replacement is installed.
MidiPorts& midiPorts();
void setMidiPorts (MidiPorts* replacement); // not owned; nullptr restores the default

// The system's devices through JUCE.
class JuceMidiPorts final : public MidiPorts
{
public:
    juce::StringArray getOutputNames() override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback*) override;
    bool isInputEnabled (const juce::String& name, const juce::AudioDeviceManager&) override;
};

// A machine without an ALSA sequencer has no MIDI devices at all. With KE_MIDI_LOG set to a
// file path, the program has one output instead, "Kestrune MIDI Log", which appends every
// message it emits to that file as it emits it, one line each:
//   <monotonic clock in ms, as juce::Time::getMillisecondCounterHiRes> <bytes in hex>
// e.g. "81234.512 90 3c 7f". A block of messages is emitted by the port's own thread at the
// messages' times, as a device's is.
// With KE_MIDI_INPUT set to a file path as well, it has one input, "Kestrune MIDI Input": a
// footswitch or keyboard played by appending lines of hex bytes to that file ("b0 40 7f").
// Only lines appended after the input is started count; each reaches the callback within a
// few milliseconds. A line that is not a whole MIDI message is skipped.
class MidiLogPorts final : public MidiPorts
{
public:
    explicit MidiLogPorts (const juce::File& logFile, const juce::File& inputFile = {});

    static constexpr const char* outputName = "Kestrune MIDI Log";
    static constexpr const char* inputName = "Kestrune MIDI Input";

    juce::StringArray getOutputNames() override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& name, juce::MidiInputCallback*) override;
    // The input is there only because it was asked for: it is always on.
    bool isInputEnabled (const juce::String& name, const juce::AudioDeviceManager&) override;

    // The message a line of the input file stands for; nothing when it is none.
    static std::optional<juce::MidiMessage> parseInputLine (const juce::String& line);

private:
    juce::File logFile;
    juce::File inputFile;
};

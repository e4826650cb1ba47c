/*
 * Gives the program its MIDI ports through one interface, either the system's devices or a pair of
 * files. JuceMidiPorts finds devices by name or index and wraps what JUCE opens. MidiLogPorts
 * writes each sent message to a log file as a line of a timestamp and hex bytes, and reads
 * incoming messages from lines appended to an input file. The log output queues block messages by
 * due time for its own thread to write, and the file input polls on its own thread and hands each
 * parsed line to the callback. midiPorts picks an installed replacement first, then the log ports
 * when KE_MIDI_LOG holds an absolute path, else the system devices.
 */
#include "MidiPorts.h"

#include <atomic>
#include <map>
#include <vector>

namespace
{
// Not owned; atomic so that setting and reading it from different threads stays well defined.
std::atomic<MidiPorts*> installedPorts{nullptr};

juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (auto& device : devices)
        names.add (device.name);
    return names;
}

// The first device with that name wins; an empty identifier means none, and both callers treat
// that as not found.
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
    void clearAllPendingMessages() override { output->clearAllPendingMessages(); }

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
    // Stops the thread before the queue and lock it uses are destroyed.
    ~MidiLogOutput() override { stopBackgroundThread(); }

    juce::String getName() const override { return MidiLogPorts::outputName; }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        // Written at once, bypassing the queue, so it can land in the log ahead of block messages
        // queued earlier but due later.
        const juce::ScopedLock sl (lock);
        write (message);
    }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
    {
        {
            const juce::ScopedLock sl (lock);
            // Due time in ms: with startMs 1000 at 44100 Hz, sample 441 is due at 1010; the
            // multimap keeps equal times in the order they came.
            for (const auto metadata : buffer)
                pending.emplace (startMs + 1000.0 * metadata.samplePosition / sampleRate, metadata.getMessage());
        }
        // Wakes the thread, so a message due sooner than its current wait is not held back for up
        // to 100 ms.
        notify();
    }

    void startBackgroundThread() override { startThread(); }
    void stopBackgroundThread() override { stopThread (2000); }

    void clearAllPendingMessages() override
    {
        const juce::ScopedLock sl (lock);
        pending.clear();
    }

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
        // The timestamp is when the line is written, not the due time; the bytes come out as
        // lower-case pairs separated by spaces, such as "90 3c 64", the form parseInputLine reads
        // back.
        auto line = juce::String (juce::Time::getMillisecondCounterHiRes(), 3) + " " +
                    juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toLowerCase() + "\n";
        logFile.appendText (line, false, false, "\n");
    }

    juce::File logFile;
    juce::CriticalSection lock;
    std::multimap<double, juce::MidiMessage> pending;
};

// Follows the input file as `tail -f` does: the bytes appended since the last look, cut into
// lines; a line not yet ended waits for the rest of it.
class MidiFileInput final : public MidiInputPort, private juce::Thread
{
public:
    MidiFileInput (const juce::File& file, juce::MidiInputCallback* cb)
        : juce::Thread ("MIDI input file"), inputFile (file), callback (cb)
    {
    }
    ~MidiFileInput() override { stop(); }

    juce::String getName() const override { return MidiLogPorts::inputName; }

    void start() override
    {
        if (isThreadRunning())
            return;
        // Starts at the file's current end, so only lines appended after start are delivered.
        readFrom = juce::jmax ((juce::int64)0, inputFile.getSize());
        partLine.clear();
        startThread();
    }

    void stop() override { stopThread (2000); }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            readNewLines();
            wait (2);
        }
    }

    void readNewLines()
    {
        const auto size = inputFile.getSize();
        if (size < readFrom) // emptied or replaced: follow it from its new end
            readFrom = size;
        if (size == readFrom)
            return;

        juce::FileInputStream in (inputFile);
        if (!in.openedOk() || !in.setPosition (readFrom))
            return;

        juce::MemoryBlock appended;
        in.readIntoMemoryBlock (appended, size - readFrom);
        // Advances by what was actually read, so a short read is finished on a later pass; a
        // failed open or seek leaves readFrom alone and is tried again too.
        readFrom += (juce::int64)appended.getSize();
        // Pieces accumulate: "90 3c" and then " 64\n" make one line once the newline arrives.
        partLine += appended.toString();

        while (partLine.containsChar ('\n'))
        {
            const auto line = partLine.upToFirstOccurrenceOf ("\n", false, false);
            partLine = partLine.fromFirstOccurrenceOf ("\n", false, false);
            // Lines that do not parse are dropped; the callback runs on this thread with a null
            // source device.
            if (callback != nullptr)
                if (const auto message = MidiLogPorts::parseInputLine (line))
                    callback->handleIncomingMidiMessage (nullptr, *message);
        }
    }

    juce::File inputFile;
    juce::MidiInputCallback* callback;
    juce::int64 readFrom = 0;
    juce::String partLine;
};
} // namespace

MidiLogPorts::MidiLogPorts (const juce::File& file, const juce::File& input) : logFile (file), inputFile (input) {}

juce::StringArray MidiLogPorts::getOutputNames()
{
    return {outputName};
}

juce::StringArray MidiLogPorts::getInputNames()
{
    // With no input file there are no names, so openInput and isInputEnabled refuse every name.
    if (inputFile == juce::File())
        return {};
    return {inputName};
}

std::unique_ptr<MidiOutputPort> MidiLogPorts::openOutput (int index)
{
    return index == 0 ? std::make_unique<MidiLogOutput> (logFile) : nullptr;
}

std::unique_ptr<MidiInputPort> MidiLogPorts::openInput (const juce::String& name, juce::MidiInputCallback* callback)
{
    if (!getInputNames().contains (name))
        return nullptr;
    return std::make_unique<MidiFileInput> (inputFile, callback);
}

bool MidiLogPorts::isInputEnabled (const juce::String& name, const juce::AudioDeviceManager&)
{
    return getInputNames().contains (name);
}

std::optional<juce::MidiMessage> MidiLogPorts::parseInputLine (const juce::String& line)
{
    juce::StringArray tokens;
    // Splitting also on tabs and carriage returns lets lines ended with CRLF parse.
    tokens.addTokens (line, " \t\r", {});
    tokens.removeEmptyStrings();
    if (tokens.isEmpty())
        return std::nullopt;

    std::vector<juce::uint8> bytes;
    for (auto& token : tokens)
    {
        // Each token must be one or two hex digits: "f" gives 0x0f, while "0x90" or "190" rejects
        // the whole line.
        if (token.length() > 2 || !token.containsOnly ("0123456789abcdefABCDEF"))
            return std::nullopt;
        bytes.push_back ((juce::uint8)token.getHexValue32());
    }

    // A status byte first and nowhere else, but for the end of a system exclusive.
    const auto size = (int)bytes.size();
    const bool sysex = bytes[0] == 0xf0;
    if (bytes[0] < 0x80)
        return std::nullopt;
    // For example, "f0 7e 7f f7" passes because its only byte of 0x80 or above after the first is
    // the last one, while "90 80 40" fails at its second byte.
    for (int i = 1; i < size; ++i)
        if (bytes[(size_t)i] >= 0x80 && !(sysex && i == size - 1))
            return std::nullopt;

    const auto* data = bytes.data();
    // Other messages must be exactly the length their status byte implies, so "90 3c" is refused;
    // a system exclusive needs its closing f7.
    if (sysex ? (size < 2 || data[size - 1] != 0xf7)
              : size != juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        return std::nullopt;
    return juce::MidiMessage (data, size);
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
    // The index is into the device list as it is now, which can differ from names fetched earlier.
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
    // True only when the device is present now and enabled in the manager.
    return id.isNotEmpty() && deviceManager.isMidiInputDeviceEnabled (id);
}

MidiPorts& midiPorts()
{
    if (auto* replacement = installedPorts.load())
        return *replacement;

    const auto logPath = juce::SystemStats::getEnvironmentVariable ("KE_MIDI_LOG", {});
    if (juce::File::isAbsolutePath (logPath))
    {
        const auto inputPath = juce::SystemStats::getEnvironmentVariable ("KE_MIDI_INPUT", {});
        // Built once, by the first call that reaches here, so later changes to KE_MIDI_INPUT are
        // not seen; a relative input path means no input.
        static MidiLogPorts log{juce::File (logPath),
                                juce::File::isAbsolutePath (inputPath) ? juce::File (inputPath) : juce::File()};
        return log;
    }

    static JuceMidiPorts system;
    return system;
}

void setMidiPorts (MidiPorts* replacement)
{
    installedPorts = replacement;
}

/*
 * Fake MIDI port backend that installs itself through setMidiPorts for its lifetime and removes
 * itself on destruction. Outputs it opens append every message they send to the shared record, and
 * inputs add a listener entry that stays inactive until start. The record, the per-name open
 * counts and the listeners are all guarded by one lock. Tests read sends through sent, which
 * returns a copy, and drive inputs through inject, which calls only the started listeners for the
 * named input.
 */
#include "FakeMidiPorts.h"

class FakeOutput final : public MidiOutputPort
{
public:
    FakeOutput (FakeMidiPorts& o, juce::String n, int i) : owner (o), name (std::move (n)), index (i) {}

    juce::String getName() const override { return name; }

    void sendMessageNow (const juce::MidiMessage& m) override
    {
        const juce::ScopedLock sl (owner.lock);
        // Immediate sends are recorded with zero start time and sample rate and sample position
        // -1, which marks them apart from block sends.
        owner.record.push_back ({name, m, 0, 0, -1, index});
    }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
    {
        const juce::ScopedLock sl (owner.lock);
        // Each event in the buffer becomes its own entry, carrying the block's start time and
        // sample rate together with its own sample position.
        for (const auto metadata : buffer)
            owner.record.push_back ({name, metadata.getMessage(), startMs, sampleRate, metadata.samplePosition, index});
    }

    void startBackgroundThread() override {}
    void stopBackgroundThread() override {}

private:
    FakeMidiPorts& owner;
    juce::String name;
    int index;
};

class FakeInput final : public MidiInputPort
{
public:
    FakeInput (FakeMidiPorts& o, juce::String n, juce::MidiInputCallback* cb) : owner (o), name (std::move (n))
    {
        const juce::ScopedLock sl (owner.lock);
        // New listeners start unstarted, so inject skips them until start is called.
        owner.listeners.push_back ({name, cb, false, this});
    }

    ~FakeInput() override
    {
        const juce::ScopedLock sl (owner.lock);
        auto& l = owner.listeners;
        // Only entries owned by this instance are removed, so other open ports on the same name
        // keep receiving.
        l.erase (std::remove_if (l.begin(), l.end(), [this] (auto& e) { return e.owner == this; }), l.end());
    }

    juce::String getName() const override { return name; }
    void start() override { setStarted (true); }
    void stop() override { setStarted (false); }

private:
    void setStarted (bool started)
    {
        const juce::ScopedLock sl (owner.lock);
        for (auto& e : owner.listeners)
            if (e.owner == this)
                e.started = started;
    }

    FakeMidiPorts& owner;
    juce::String name;
};

FakeMidiPorts::FakeMidiPorts (juce::StringArray outputs, juce::StringArray inputs)
    : outputNames (std::move (outputs)), inputNames (std::move (inputs))
{
    setMidiPorts (this);
}

FakeMidiPorts::~FakeMidiPorts()
{
    setMidiPorts (nullptr);
}

std::vector<FakeMidiPorts::Sent> FakeMidiPorts::sent() const
{
    const juce::ScopedLock sl (lock);
    return record;
}

int FakeMidiPorts::openOutputCount (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    auto it = opens.find (name);
    return it == opens.end() ? 0 : it->second;
}

void FakeMidiPorts::inject (const juce::String& inputName, const juce::MidiMessage& message)
{
    // Targets are copied out under the lock and called after it is released, so the lock is not
    // held while callbacks run; the source passed to them is null.
    std::vector<juce::MidiInputCallback*> targets;
    {
        const juce::ScopedLock sl (lock);
        for (auto& e : listeners)
            if (e.started && e.name == inputName)
                targets.push_back (e.callback);
    }

    for (auto* callback : targets)
        callback->handleIncomingMidiMessage (nullptr, message);
}

std::unique_ptr<MidiOutputPort> FakeMidiPorts::openOutput (int index)
{
    // An index outside the name list, or a name listed in failingOutputs, gives nullptr and is not
    // counted as an open. For example, with two names, index 2 returns nullptr.
    if (!juce::isPositiveAndBelow (index, outputNames.size()) || failingOutputs.contains (outputNames[index]))
        return nullptr;

    const auto& name = outputNames[index];
    const juce::ScopedLock sl (lock);
    // Counts every successful open per name; names never opened read as 0 in openOutputCount.
    ++opens[name];
    return std::make_unique<FakeOutput> (*this, name, index);
}

std::unique_ptr<MidiInputPort> FakeMidiPorts::openInput (const juce::String& name, juce::MidiInputCallback* callback)
{
    // Unknown input names give nullptr and register no listener.
    if (!inputNames.contains (name))
        return nullptr;

    return std::make_unique<FakeInput> (*this, name, callback);
}

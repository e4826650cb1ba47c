#pragma once

#include "FakeMidiPorts.h"
#include "LibraryFixture.h"
#include "datastore/MidiChunkSink.h"
#include "datastore/MidiEventModel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
inline void PrintTo (const StringArray& texts, std::ostream* os)
{
    *os << "{" << texts.joinIntoString (" | ") << "}";
}

inline void PrintTo (const String& text, std::ostream* os)
{
    *os << '"' << text << '"';
}
} // namespace juce

// A fresh library, every box recorded, and MIDI outputs that record the bytes that reach them
// through the MIDI output server.
class MidiEditorTest : public LibraryFixture, public MidiChunkSink
{
protected:
    MidiEditorTest();
    ~MidiEditorTest() override;

    int makeChunk (const juce::String& category, const juce::String& name);

    // Each chunk's messages as "device time channel message data1 data2", in sending order.
    static juce::StringArray describeMessages (int chunkId);

    // The bytes each output received, as "device: 90 3c 64 @0.000" (the offset in seconds).
    juce::StringArray bytesSent() const;

    double getPositionSampleRate() const override;
    void sendBuffers (const MidiBuffersByDevice&, double positionSampleRate) override;

    juce::ScopedJuceInitialiser_GUI gui;
    FakeMidiPorts ports{{"Drums", "Synth"}};
};

// Answers the next alert window with these field texts and the button result, keeping the
// window's own texts in `shown`.
std::function<int (Dialogs::AlertRequest&)> answerFields (juce::StringArray texts, int result,
                                                          std::vector<juce::StringArray>* shown = nullptr);

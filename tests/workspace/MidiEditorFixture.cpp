/*
 * Sets up a fresh library whose MIDI chunks travel through the MIDI output server to fake ports.
 * The constructor fixes the server's audio-device rate at 48 kHz and installs the fixture as the
 * chunk sink, so every chunk sent reaches sendBuffers, which hands it to the server. The
 * destructor undoes both. The helpers create chunks and print, as text, the stored messages and
 * the bytes the ports received. answerFields builds the responder for an alert window's text
 * fields.
 */
#include "MidiEditorFixture.h"

#include "engine/MidiServer.h"
#include "workspace/midieditor/MessageTable.h"

MidiEditorTest::MidiEditorTest()
{
    openFreshLibrary();

    MidiServer::SampleRates rates;
    rates.audioDevice = [] { return 48000.0; };
    MidiServer::getInstance()->setSampleRates (std::move (rates));
    // Installed only after the server has its rates, because the server reads them when a chunk
    // arrives.
    setMidiChunkSink (this);

    sendToMidiActive = false;
    midiMessageCopied = false;
}

MidiEditorTest::~MidiEditorTest()
{
    // The sink is removed before the server is deleted, so no chunk sent in between reaches a
    // deleted instance.
    setMidiChunkSink (nullptr);
    MidiServer::deleteInstance();
}

int MidiEditorTest::makeChunk (const juce::String& category, const juce::String& name)
{
    MidiEventModel chunk;
    chunk.create (category, name);
    // A create that left no positive id fails here instead of as a confusing mismatch later.
    EXPECT_GT (chunk.getId(), 0);
    return chunk.getId();
}

juce::StringArray MidiEditorTest::describeMessages (int chunkId)
{
    juce::StringArray lines;
    for (auto& m : MidiEventModel (chunkId).getMessages())
        lines.add (m.getString ("OutDevice") + " " + juce::String (m.getFloat ("Time")) + " " +
                   juce::String (m.getInt ("Channel")) + " " + juce::String (m.getInt ("Message")) + " " +
                   juce::String (m.getInt ("Data1")) + " " + juce::String (m.getInt ("Data2")));
    return lines;
}

juce::StringArray MidiEditorTest::bytesSent() const
{
    juce::StringArray lines;
    for (auto& sent : ports.sent())
    {
        auto& m = sent.message;
        // The offset in seconds is samplePosition / sampleRate to three decimals: 24000 at 48000
        // prints "@0.500".
        lines.add (sent.device + ": " + juce::String::toHexString (m.getRawData(), m.getRawDataSize()) + " @" +
                   juce::String (sent.samplePosition / sent.sampleRate, 3));
    }
    return lines;
}

double MidiEditorTest::getPositionSampleRate() const
{
    return MidiServer::getInstance()->getPositionSampleRate();
}

void MidiEditorTest::sendBuffers (const MidiBuffersByDevice& buffers, double positionSampleRate)
{
    MidiServer::getInstance()->sendBuffers (buffers, positionSampleRate);
}

std::function<int (Dialogs::AlertRequest&)> answerFields (juce::StringArray texts, int result,
                                                          std::vector<juce::StringArray>* shown)
{
    return [texts, result, shown] (Dialogs::AlertRequest& request)
    {
        juce::StringArray given;
        // Each field's original text is kept in `given` before it is overwritten. A field with no
        // matching entry in `texts` gets an empty string, because StringArray's operator[] returns
        // one when out of range.
        for (size_t i = 0; i < request.textFields.size(); ++i)
        {
            given.add (request.textFields[i].text);
            request.textFields[i].text = texts[(int)i];
        }
        if (shown != nullptr)
            shown->push_back (given);
        return result;
    };
}

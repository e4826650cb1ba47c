#include "AudioFormats.h"

#include <algorithm>
#include <memory>

juce::AudioFormatManager audioFormatManager;

namespace
{
// Where a WAV or AIFF file's sample data begins, and the bytes of one frame: what the
// framework's memory-mapped reader keeps for itself.
struct DataLayout final : juce::MemoryMappedAudioFormatReader
{
    static juce::int64 startOf (const juce::MemoryMappedAudioFormatReader& reader)
    {
        return reader.*(&DataLayout::dataChunkStart);
    }
    static int frameBytesOf (const juce::MemoryMappedAudioFormatReader& reader)
    {
        return reader.*(&DataLayout::bytesPerFrame);
    }
};

// The framework's WAV and AIFF readers take a file's length from its header and read what the
// file lacks as zero bytes, which 8-bit audio plays as full-scale DC; a header of a damaged or
// cut-off file can claim hours, or 2^60 frames, that the file does not hold. These readers last
// as long as the file's data: what is missing is neither played, measured nor drawn.
template <typename Format> class DataBoundFormat final : public Format
{
public:
    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        auto* file = dynamic_cast<juce::FileInputStream*> (in);
        auto* reader = Format::createReaderFor (in, deleteStreamIfOpeningFails);
        // A WAV file can hold another format's data (Ogg Vorbis), whose reader knows its length.
        if (reader == nullptr || file == nullptr || reader->getFormatName() != this->getFormatName())
            return reader;

        const std::unique_ptr<juce::MemoryMappedAudioFormatReader> layout (
            this->createMemoryMappedReader (file->getFile()));
        if (layout == nullptr || DataLayout::frameBytesOf (*layout) <= 0)
            return reader;

        const auto dataBytes = std::max ((juce::int64)0, file->getTotalLength() - DataLayout::startOf (*layout));
        reader->lengthInSamples = std::min (reader->lengthInSamples, dataBytes / DataLayout::frameBytesOf (*layout));
        return reader;
    }
};
} // namespace

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    if (manager.getNumKnownFormats() > 0)
        return;

    // The framework's basic formats, in its order.
    manager.registerFormat (new DataBoundFormat<juce::WavAudioFormat>(), true);
    manager.registerFormat (new DataBoundFormat<juce::AiffAudioFormat>(), false);
#if JUCE_USE_FLAC
    manager.registerFormat (new juce::FlacAudioFormat(), false);
#endif
#if JUCE_USE_OGGVORBIS
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
#endif
#if JUCE_USE_MP3AUDIOFORMAT
    manager.registerFormat (new juce::MP3AudioFormat(), false);
#endif
}

// The cost of playback on the audio thread: one 512-frame stereo block of a playing player
// (transport read, fade ramp, volume, limiter) against a bare transport on the same preloaded
// file, given the file's rate as a transport usually is, and the limiter alone.
#include "engine/FilePlayerProcessor.h"
#include "engine/Limiter.h"
#include "settings/AudioFormats.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double fileSeconds = 30.0;
constexpr int blocksBetweenRefills = 50; // 25600 frames, well within the 65535 frames read ahead
constexpr int refillPauseMs = 60;        // the read-ahead thread reads 2048 frames a millisecond at best

juce::File benchmarkFile()
{
    static const juce::File file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ke-bench-track.wav");
        f.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (f), rate, 2, 16, {}, 0));
        juce::AudioBuffer<float> block (2, 4800);
        for (int second = 0; second < (int)fileSeconds * 10; ++second)
        {
            for (int i = 0; i < 4800; ++i)
            {
                const auto v = (float)(0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
                block.setSample (0, i, v);
                block.setSample (1, i, -v);
            }
            writer->writeFromAudioSampleBuffer (block, 0, 4800);
        }
        return f;
    }();
    return file;
}

// Keeps the transports' read-ahead full, outside the timed part: a faster-than-real-time reader
// would otherwise hit unbuffered frames, which a transport renders as cheap silence.
void refillOutsideTiming (benchmark::State& state, int& blocks,
                          std::initializer_list<juce::AudioTransportSource*> transports)
{
    if (++blocks < blocksBetweenRefills)
        return;

    blocks = 0;
    state.PauseTiming();
    if ((*transports.begin())->getCurrentPosition() > fileSeconds - 5.0)
    {
        for (auto* transport : transports)
            transport->setPosition (1.0);
        juce::Thread::sleep (5 * refillPauseMs);
    }
    else
    {
        juce::Thread::sleep (refillPauseMs);
    }
    state.ResumeTiming();
}

// A main player on the benchmark file, 1 s in, at -3 dB, started with a fade long enough to
// ramp on every timed block.
struct PlayingPlayer
{
    PlayingPlayer()
    {
        registerAudioFormats (audioFormatManager);
        const auto path = benchmarkFile().getFullPathName();
        player.prepareToPlay (rate, blockSize);
        player.preloadFile (path, 0.0, 0.0);
        player.selectFile (path, false, 0.0, 0.0);
        player.setPosition (1.0);
        mainFilePlayer = &player;
        FilePlayerProcessor::setVolumeDb (-3.0f);
    }

    ~PlayingPlayer() { mainFilePlayer = nullptr; }

    void start() { player.startWithFade (10000.0); }
    juce::AudioTransportSource* transport() const { return player.getCurrentTransport(); }

    juce::ScopedJuceInitialiser_GUI gui;
    FilePlayerProcessor player;
};

// JUCE's own transport on the same file, with the same read-ahead, 1 s in.
struct BareTransport
{
    BareTransport()
    {
        registerAudioFormats (audioFormatManager);
        thread.startThread();
        std::unique_ptr<juce::AudioFormatReader> reader (audioFormatManager.createReaderFor (benchmarkFile()));
        const double fileRate = reader->sampleRate;
        source = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
        transport.setSource (source.get(), 0xffff, &thread, fileRate, 2);
        transport.prepareToPlay (blockSize, rate);
        transport.setPosition (1.0);
    }

    ~BareTransport()
    {
        transport.setSource (nullptr);
        thread.stopThread (2000);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::TimeSliceThread thread{"bench read-ahead"};
    std::unique_ptr<juce::AudioFormatReaderSource> source;
    juce::AudioTransportSource transport;
};

void filePlayerBlock (benchmark::State& state)
{
    PlayingPlayer playing;
    juce::Thread::sleep (200);
    playing.start();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int blocks = 0;

    for (auto _ : state)
    {
        playing.player.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        refillOutsideTiming (state, blocks, {playing.transport()});
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void bareTransportBlock (benchmark::State& state)
{
    BareTransport bare;
    juce::Thread::sleep (200);
    bare.transport.start();

    juce::AudioBuffer<float> buffer (2, blockSize);
    const juce::AudioSourceChannelInfo info (&buffer, 0, blockSize);
    int blocks = 0;

    for (auto _ : state)
    {
        bare.transport.getNextAudioBlock (info);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        refillOutsideTiming (state, blocks, {&bare.transport});
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// A block read from frames not yet buffered comes out (partly) silent, and costs far less.
bool carriesAudio (const juce::AudioBuffer<float>& buffer)
{
    for (int start = 0; start < buffer.getNumSamples(); start += 32)
        if (buffer.getMagnitude (0, start, std::min (32, buffer.getNumSamples() - start)) == 0.0f)
            return false;
    return true;
}

// Both in the same loop, in turns of which goes first, so that the load of the moment weighs on
// both alike. Only rounds in which both blocks carried audio count; the counters are the ratio of
// their total times, each one's mean and the share of rounds that counted.
void playerOverBareTransport (benchmark::State& state)
{
    PlayingPlayer playing;
    BareTransport bare;
    juce::Thread::sleep (300);
    playing.start();
    bare.transport.start();

    juce::AudioBuffer<float> playerBuffer (2, blockSize), bareBuffer (2, blockSize);
    const juce::AudioSourceChannelInfo info (&bareBuffer, 0, blockSize);
    juce::MidiBuffer midi;
    double playerSeconds = 0.0, bareSeconds = 0.0;
    juce::int64 counted = 0, rounds = 0;
    int blocks = 0;

    const auto timePlayer = [&]
    {
        const auto t0 = std::chrono::steady_clock::now();
        playing.player.processBlock (playerBuffer, midi);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    };
    const auto timeBare = [&]
    {
        const auto t0 = std::chrono::steady_clock::now();
        bare.transport.getNextAudioBlock (info);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    };

    for (auto _ : state)
    {
        double p = 0.0, b = 0.0;
        if (rounds++ % 2 == 0)
        {
            p = timePlayer();
            b = timeBare();
        }
        else
        {
            b = timeBare();
            p = timePlayer();
        }
        benchmark::DoNotOptimize (playerBuffer.getReadPointer (0));
        benchmark::DoNotOptimize (bareBuffer.getReadPointer (0));

        if (carriesAudio (playerBuffer) && carriesAudio (bareBuffer))
        {
            playerSeconds += p;
            bareSeconds += b;
            ++counted;
        }
        refillOutsideTiming (state, blocks, {&bare.transport, playing.transport()});
    }

    state.counters["playerOverBare"] = playerSeconds / bareSeconds;
    state.counters["playerUs"] = 1e6 * playerSeconds / (double)std::max ((juce::int64)1, counted);
    state.counters["bareUs"] = 1e6 * bareSeconds / (double)std::max ((juce::int64)1, counted);
    state.counters["countedShare"] = (double)counted / (double)std::max ((juce::int64)1, rounds);
}

void limiterStereo (benchmark::State& state)
{
    Limiter limiter (1.0, 1.0, 200.0, 1.0, rate);
    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, random.nextFloat() * 3.0f - 1.5f);

    for (auto _ : state)
    {
        // The copy (two memcpy of 512 floats) is timed too: the figure errs on the slow side.
        buffer.makeCopyOf (input, true);
        limiter.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, nullptr);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["timesRealTime"] =
        benchmark::Counter ((double)state.iterations() * blockSize / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (filePlayerBlock)->Iterations (20000)->Unit (benchmark::kMicrosecond);
BENCHMARK (bareTransportBlock)->Iterations (20000)->Unit (benchmark::kMicrosecond);
BENCHMARK (playerOverBareTransport)->Iterations (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (limiterStereo)->Unit (benchmark::kMicrosecond);

// A JACK client with four inputs that stands in for a sound card's outputs 1-4, so that a test
// can hear what the program plays. Started before the program, it is a device the program can
// be set to play on; its inputs then receive the program's outputs.
//
// Writes to the log file, flushed line by line:
//   "ready NAME"                  once the client runs
//   "connected P N"               whenever the number of connections to input P changes
//   "level MS P1 P2 P3 P4 S"      every 10 ms in which any input was not silent: the peak of
//                                 each input over those 10 ms, MS on the monotonic clock (the
//                                 one the program's MIDI log uses, so the two line up), S the
//                                 milliseconds of sound received so far: the sound's own time,
//                                 which a server running late on a loaded machine does not
//                                 stretch
//   "onset P S"                   input P rose above 0.02 after 100 ms below it, S the sound's
//                                 own time of that very sample in milliseconds (a level line
//                                 is only as exact as the logging thread is punctual, which a
//                                 loaded machine is not)
// and ends on SIGTERM or SIGINT.
#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <time.h>

namespace
{
constexpr int numPorts = 4;
// Below this a sample is taken as silence (dither, denormals).
constexpr float silence = 1.0e-4f;
// An onset: a sample above this level after at least onsetQuietMs below it.
constexpr float onsetLevel = 0.02f;
constexpr unsigned long long onsetQuietMs = 100;

std::array<jack_port_t*, numPorts> ports{};
std::array<std::atomic<float>, numPorts> peaks{};
std::atomic<bool> stopRequested{false};
std::atomic<unsigned long long> framesReceived{0};
unsigned long long sampleRate = 48000;

// Onsets handed from the audio thread to the main thread: the frame of the sound's own time in
// the low bits, the input in the top byte. One writer, one reader; an onset that finds the ring
// full is dropped, which the test then sees as a missing beat, not as a wrong one.
constexpr size_t ringSize = 1024;
std::array<std::atomic<unsigned long long>, ringSize> onsetRing{};
std::atomic<size_t> ringWritten{0}, ringRead{0};
// Audio thread only: the frame after the last sample above onsetLevel on each input.
std::array<unsigned long long, numPorts> lastLoudFrame{};
std::array<bool, numPorts> everLoud{};

void onSignal (int)
{
    stopRequested = true;
}

// The audio thread only raises the peak; the main thread takes and clears it.
int process (jack_nframes_t frames, void*)
{
    for (int p = 0; p < numPorts; ++p)
    {
        const auto* samples = static_cast<const float*> (jack_port_get_buffer (ports[(size_t)p], frames));
        float peak = 0.0f;
        const auto firstFrame = framesReceived.load (std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const float magnitude = samples[i] < 0.0f ? -samples[i] : samples[i];
            if (magnitude > peak)
                peak = magnitude;
            if (magnitude > onsetLevel)
            {
                const auto frame = firstFrame + i;
                const auto& last = lastLoudFrame[(size_t)p];
                if (!everLoud[(size_t)p] || (frame - last) * 1000 >= onsetQuietMs * sampleRate)
                {
                    const auto written = ringWritten.load (std::memory_order_relaxed);
                    if (written - ringRead.load (std::memory_order_acquire) < ringSize)
                    {
                        onsetRing[written % ringSize].store (((unsigned long long)p << 56) | frame,
                                                             std::memory_order_relaxed);
                        ringWritten.store (written + 1, std::memory_order_release);
                    }
                }
                everLoud[(size_t)p] = true;
                lastLoudFrame[(size_t)p] = frame + 1;
            }
        }

        auto& stored = peaks[(size_t)p];
        float current = stored.load (std::memory_order_relaxed);
        while (peak > current && !stored.compare_exchange_weak (current, peak, std::memory_order_relaxed))
        {
        }
    }
    framesReceived.fetch_add (frames, std::memory_order_relaxed);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s CLIENT-NAME LOG-FILE\n", argv[0]);
        return 2;
    }

    std::FILE* log = std::fopen (argv[2], "w");
    if (log == nullptr)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[2]);
        return 1;
    }

    jack_status_t status{};
    jack_client_t* client = jack_client_open (argv[1], JackNoStartServer, &status);
    if (client == nullptr || (status & JackNameNotUnique) != 0)
    {
        std::fprintf (stderr, "cannot open the JACK client %s (status 0x%x)\n", argv[1], (unsigned)status);
        return 1;
    }

    for (int p = 0; p < numPorts; ++p)
    {
        const auto name = "in_" + std::to_string (p + 1);
        ports[(size_t)p] = jack_port_register (client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (ports[(size_t)p] == nullptr)
        {
            std::fprintf (stderr, "cannot register %s\n", name.c_str());
            return 1;
        }
    }

    sampleRate = jack_get_sample_rate (client);
    jack_set_process_callback (client, process, nullptr);
    std::signal (SIGTERM, onSignal);
    std::signal (SIGINT, onSignal);

    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "cannot activate the JACK client\n");
        return 1;
    }

    std::fprintf (log, "ready %s\n", jack_get_client_name (client));
    std::fflush (log);

    std::array<int, numPorts> connections{};
    while (!stopRequested)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        timespec now{};
        clock_gettime (CLOCK_MONOTONIC, &now);
        const long long ms = (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;

        for (int p = 0; p < numPorts; ++p)
        {
            const int count = jack_port_connected (ports[(size_t)p]);
            if (count != connections[(size_t)p])
            {
                connections[(size_t)p] = count;
                std::fprintf (log, "connected %d %d\n", p + 1, count);
            }
        }

        std::array<float, numPorts> level{};
        bool heard = false;
        for (int p = 0; p < numPorts; ++p)
        {
            level[(size_t)p] = peaks[(size_t)p].exchange (0.0f, std::memory_order_relaxed);
            heard = heard || level[(size_t)p] > silence;
        }
        const auto soundMs = framesReceived.load (std::memory_order_relaxed) * 1000 / sampleRate;
        if (heard)
            std::fprintf (log, "level %lld %.4f %.4f %.4f %.4f %llu\n", (long long)ms, level[0], level[1], level[2],
                          level[3], soundMs);
        for (auto read = ringRead.load (std::memory_order_relaxed);
             read != ringWritten.load (std::memory_order_acquire); ++read)
        {
            const auto onset = onsetRing[read % ringSize].load (std::memory_order_relaxed);
            const auto frame = onset & ((1ULL << 56) - 1);
            std::fprintf (log, "onset %d %.1f\n", (int)(onset >> 56) + 1, (double)frame * 1000.0 / (double)sampleRate);
            ringRead.store (read + 1, std::memory_order_release);
        }
        std::fflush (log);
    }

    jack_deactivate (client);
    jack_client_close (client);
    std::fclose (log);
    return 0;
}

#pragma once

#include <algorithm>
#include <vector>

// Half the look-ahead in samples and its reciprocal, as last derived by any limiter. Both
// players run at the device rate, so they agree; each limiter processes with its own copy so
// that one at another rate can never read past its own half-blocks.
extern int limiterHalfBlock;
extern double limiterInvHalfBlock;

// A look-ahead peak limiter with a hard output clamp. The input is delayed by the look-ahead
// so that the gain can fall linearly before a peak arrives; it then rises again with the
// release time.
//
// Threads: processStereo and processMono run on the audio thread; the constructor,
// setSampleRate, updateSizes and reset run wherever the owner is prepared, started or stopped,
// never while a processing call on the same limiter is running.
class Limiter
{
public:
    Limiter (double ceiling, double threshold, double releaseMs, double lookaheadMs, double sampleRate);
    virtual ~Limiter();

    void setSampleRate (double rate);
    void updateSizes();
    void reset();

    // Limits n frames in place; gainOut (may be null) receives the gain used for each frame.
    void processStereo (float* left, float* right, int n, float* gainOut);
    void processMono (float* data, int n, float* gainOut);

    double getSampleRate() const noexcept { return sampleRate; }
    int getWindowSamples() const noexcept { return windowSamples; }
    int getLookaheadSamples() const noexcept { return lookaheadSamples; }
    int getHalfBlock() const noexcept { return halfBlock; }
    int getBlocksPerLookahead() const noexcept { return blocksPerLookahead; }
    int getWriteOffset() const noexcept { return writeOffset; }
    int getBufferLength() const noexcept { return bufferLength; }
    double getGain() const noexcept { return gain; }

private:
    void startHalfBlock (int scanStart, int scanLength);
    void endHalfBlockIfDone();

    template <int numChannels> void processChunk (float* const* channels, int n, float* gainOut);

    // Frames written ahead in one go must not wrap onto frames not yet read.
    int maxChunkFrames (int numChannels) const noexcept
    {
        return std::max (1, std::min (4096, bufferLength / numChannels - writeOffset - 1));
    }
    int wrap (int index) const noexcept { return index >= bufferLength ? index - bufferLength : index; }

    double ceiling;
    double floor;
    double threshold;
    double releaseSeconds;
    double lookaheadSeconds;
    double sampleRate;

    int windowSamples = 0;
    double invWindow = 0.0;
    int lookaheadSamples = 0;
    int halfBlock = 1;
    double invHalfBlock = 1.0;
    int blocksPerLookahead = 0;
    int writeOffset = 0;
    int bufferLength = 0;
    int allocatedRate = 0;

    std::vector<float> delayBuffer;
    std::vector<double> deltaBuffer;
    double gain = 1.0;
    int readPos = 0;
    int deltaPos = 0;
    int countdown = 0;
};

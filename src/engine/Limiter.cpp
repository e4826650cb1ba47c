#include "Limiter.h"

#include <algorithm>
#include <cmath>

int limiterHalfBlock = 16;
double limiterInvHalfBlock = 1.0 / 16;

namespace
{
// Added to the gain after every sample and kept there: the single-precision 1e-20 widened.
const double gainOffset = static_cast<double> (1e-20f);

// Below this many look-ahead samples the half-block would be empty.
constexpr int minimumLookaheadSamples = 2;
} // namespace

Limiter::Limiter (double ceilingToUse, double thresholdToUse, double releaseMs, double lookaheadMs, double rate)
    : ceiling (ceilingToUse), floor (-ceilingToUse), threshold (thresholdToUse), releaseSeconds (releaseMs / 1000.0),
      lookaheadSeconds (lookaheadMs / 1000.0), sampleRate (rate)
{
    updateSizes();
}

Limiter::~Limiter() = default;

void Limiter::setSampleRate (double rate)
{
    if (rate == sampleRate)
        return;

    sampleRate = rate;
    updateSizes();
}

void Limiter::updateSizes()
{
    // Very low rates would give an empty window or half-block and divide by zero.
    windowSamples = std::max (1, static_cast<int> (std::max (lookaheadSeconds, releaseSeconds) * sampleRate));
    invWindow = 1.0 / windowSamples;

    int f = std::max (minimumLookaheadSamples, static_cast<int> (sampleRate * lookaheadSeconds));
    halfBlock = f / 2;
    invHalfBlock = 1.0 / halfBlock;
    limiterHalfBlock = halfBlock;
    limiterInvHalfBlock = invHalfBlock;

    if (f % halfBlock > 0)
        f = f + halfBlock - f % halfBlock;

    lookaheadSamples = f;
    blocksPerLookahead = f / halfBlock;
    writeOffset = f + halfBlock;

    if (sampleRate > allocatedRate || delayBuffer.empty())
    {
        allocatedRate = static_cast<int> (sampleRate);
        bufferLength = 4 * f + 16384;
        delayBuffer.assign (static_cast<size_t> (bufferLength), 0.0f);
        deltaBuffer.assign (static_cast<size_t> (bufferLength), 1.0);
        readPos = 0;
        deltaPos = 0;
    }
}

void Limiter::reset()
{
    std::fill (delayBuffer.begin(), delayBuffer.end(), 0.0f);
    std::fill (deltaBuffer.begin(), deltaBuffer.end(), 1.0);
    gain = 1.0;
    readPos = 0;
    deltaPos = 0;
    countdown = 0;
}

void Limiter::startHalfBlock (int scanStart, int scanLength)
{
    countdown = halfBlock;

    float smallest = 0.0f, largest = 0.0f;
    int index = wrap (scanStart);

    for (int k = 0; k < scanLength; ++k)
    {
        const float v = delayBuffer[static_cast<size_t> (index)];
        smallest = std::min (smallest, v);
        largest = std::max (largest, v);
        if (++index == bufferLength)
            index = 0;
    }

    const double peak = std::max (std::abs (smallest), std::abs (largest));
    const double target = peak > threshold ? threshold / peak : 1.0;
    double t = target - gain;
    int m = deltaPos;

    if (t < 0.0)
    {
        // Halving each step spreads the fall over the look-ahead so that the gain reaches the
        // target just as the scanned frames reach the output.
        double d = t * invHalfBlock;

        for (int b = 0; b < blocksPerLookahead - 1; ++b)
        {
            t *= 0.5;
            d = t * invHalfBlock;
            deltaBuffer[static_cast<size_t> (m)] = std::min (deltaBuffer[static_cast<size_t> (m)], d);
            if (++m == bufferLength)
                m = 0;
        }

        deltaBuffer[static_cast<size_t> (m)] = std::min (deltaBuffer[static_cast<size_t> (m)], d);
    }
    else
    {
        const double u = t * invWindow;

        for (int b = 0; b < blocksPerLookahead; ++b)
        {
            deltaBuffer[static_cast<size_t> (m)] = std::min (deltaBuffer[static_cast<size_t> (m)], u);
            if (++m == bufferLength)
                m = 0;
        }
    }
}

double Limiter::nextGain (float* gainOut, int i)
{
    gain += deltaBuffer[static_cast<size_t> (deltaPos)];
    if (gain < 0.0)
        gain = 0.0;

    if (gainOut != nullptr)
        gainOut[i] = static_cast<float> (gain);

    gain += gainOffset;
    return gain;
}

void Limiter::endSample()
{
    if (--countdown == 0)
    {
        deltaBuffer[static_cast<size_t> (deltaPos)] = 1.0;
        if (++deltaPos == bufferLength)
            deltaPos = 0;
    }
}

void Limiter::processStereo (float* left, float* right, int n, float* gainOut)
{
    for (int i = 0; i < n; ++i)
    {
        // Both indices wrap on their own, so an odd read position left by mono use stays inside.
        const int w = wrap (readPos + 2 * writeOffset);
        delayBuffer[static_cast<size_t> (w)] = left[i];
        delayBuffer[static_cast<size_t> (wrap (w + 1))] = right[i];

        if (countdown == 0)
            startHalfBlock (readPos + 2 * lookaheadSamples, 2 * halfBlock);

        const double g = nextGain (gainOut, i);

        left[i] = static_cast<float> (delayBuffer[static_cast<size_t> (readPos)] * g);
        if (++readPos == bufferLength)
            readPos = 0;
        left[i] = static_cast<float> (std::clamp (static_cast<double> (left[i]), floor, ceiling));

        right[i] = static_cast<float> (delayBuffer[static_cast<size_t> (readPos)] * g);
        if (++readPos == bufferLength)
            readPos = 0;
        right[i] = static_cast<float> (std::clamp (static_cast<double> (right[i]), floor, ceiling));

        endSample();
    }
}

void Limiter::processMono (float* data, int n, float* gainOut)
{
    for (int i = 0; i < n; ++i)
    {
        delayBuffer[static_cast<size_t> (wrap (readPos + writeOffset))] = data[i];

        if (countdown == 0)
            startHalfBlock (readPos + lookaheadSamples, halfBlock);

        const double g = nextGain (gainOut, i);

        data[i] = static_cast<float> (delayBuffer[static_cast<size_t> (readPos)] * g);
        if (++readPos == bufferLength)
            readPos = 0;
        data[i] = static_cast<float> (std::clamp (static_cast<double> (data[i]), floor, ceiling));

        endSample();
    }
}

#include "Limiter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

int limiterHalfBlock = 16;
double limiterInvHalfBlock = 1.0 / 16;

namespace
{
// Added to the gain after every sample and kept there: the single-precision 1e-20 widened.
const double gainOffset = static_cast<double> (1e-20f);

float largestMagnitudeOf (const float* data, int count)
{
    float largest = 0.0f;
    int k = 0;

#if defined(__SSE2__)
    // maxps keeps its second operand when the first is a NaN, like the comparison below.
    const __m128 signMask = _mm_set1_ps (-0.0f);
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    for (; k + 8 <= count; k += 8)
    {
        a = _mm_max_ps (_mm_andnot_ps (signMask, _mm_loadu_ps (data + k)), a);
        b = _mm_max_ps (_mm_andnot_ps (signMask, _mm_loadu_ps (data + k + 4)), b);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (a, b));
    for (float lane : lanes)
        largest = std::max (largest, lane);
#endif

    for (; k < count; ++k)
        largest = std::max (largest, std::abs (data[k]));

    return largest;
}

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

    // max(|smallest|, |largest|) with both starting at 0.0 is the largest magnitude (or 0) over
    // the frames written during the last half-block; the scan may wrap at the end of the buffer.
    // NaNs are passed over, as a comparison with them never picks them.
    float largestMagnitude = 0.0f;
    const int first = wrap (scanStart);
    const int beforeWrap = std::min (scanLength, bufferLength - first);
    largestMagnitude = std::max (largestMagnitude, largestMagnitudeOf (delayBuffer.data() + first, beforeWrap));
    largestMagnitude = std::max (largestMagnitude, largestMagnitudeOf (delayBuffer.data(), scanLength - beforeWrap));

    const double peak = largestMagnitude;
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

void Limiter::endHalfBlockIfDone()
{
    if (countdown == 0)
    {
        deltaBuffer[static_cast<size_t> (deltaPos)] = 1.0;
        if (++deltaPos == bufferLength)
            deltaPos = 0;
    }
}

template <int numChannels> void Limiter::processChunk (float* const* channels, int n, float* gainOut)
{
    auto* delay = delayBuffer.data();

    // Every frame of the chunk is written ahead first: it lands beyond both the frames still to
    // be read and the frames a half-block scan looks at, so the order of the per-frame steps is
    // kept.
    int w = wrap (readPos + numChannels * writeOffset);
    for (int i = 0; i < n;)
    {
        const int contiguous = std::min (n - i, (bufferLength - w) / numChannels);
        if (contiguous == 0)
        {
            // A frame straddling the end of the buffer (only after mono use of stereo sizes).
            for (int c = 0; c < numChannels; ++c)
            {
                delay[w] = channels[c][i];
                if (++w == bufferLength)
                    w = 0;
            }
            ++i;
            continue;
        }

        float* out = delay + w;
        for (int j = 0; j < contiguous; ++j)
            for (int c = 0; c < numChannels; ++c)
                out[j * numChannels + c] = channels[c][i + j];

        i += contiguous;
        w += contiguous * numChannels;
        if (w == bufferLength)
            w = 0;
    }

    const float top = static_cast<float> (ceiling), bottom = static_cast<float> (floor);
    int i = 0;

    while (i < n)
    {
        if (countdown == 0)
            startHalfBlock (readPos + numChannels * lookaheadSamples, numChannels * halfBlock);

        const int run = std::min (countdown, n - i);
        const double delta = deltaBuffer[static_cast<size_t> (deltaPos)];
        double g = gain;
        int r = readPos;

        auto emit = [&] (int frame)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const auto v = static_cast<float> (delay[r] * g);
                channels[c][frame] = std::min (top, std::max (bottom, v));
                if (++r == bufferLength)
                    r = 0;
            }
        };

        // Well above zero the gain never needs clamping at 0, and adding the offset to it leaves
        // it unchanged (the offset is below half its last bit), so the loops can skip both.
        const double lowest = delta < 0.0 ? g + delta * (run + 1) : g;

        if (lowest > 1e-3 && gainOut == nullptr)
        {
            for (int k = i; k < i + run;)
            {
                // Frames up to the end of the buffer, without a wrap test per sample.
                const int contiguous = std::min (i + run - k, (bufferLength - r) / numChannels);
                if (contiguous == 0)
                {
                    g += delta;
                    emit (k++);
                    continue;
                }

                const float* in = delay + r;
                if (delta == 0.0 && g == 1.0)
                {
                    // Unity gain, the usual state: only the delay and the clamp remain.
                    for (int j = 0; j < contiguous; ++j)
                        for (int c = 0; c < numChannels; ++c)
                            channels[c][k + j] = std::min (top, std::max (bottom, in[j * numChannels + c]));
                }
                else if (delta == 0.0)
                {
                    for (int j = 0; j < contiguous; ++j)
                        for (int c = 0; c < numChannels; ++c)
                            channels[c][k + j] =
                                std::min (top, std::max (bottom, static_cast<float> (in[j * numChannels + c] * g)));
                }
                else
                {
                    for (int j = 0; j < contiguous; ++j)
                    {
                        g += delta;
                        for (int c = 0; c < numChannels; ++c)
                            channels[c][k + j] =
                                std::min (top, std::max (bottom, static_cast<float> (in[j * numChannels + c] * g)));
                    }
                }

                k += contiguous;
                r += contiguous * numChannels;
                if (r == bufferLength)
                    r = 0;
            }
        }
        else
        {
            for (int k = i; k < i + run; ++k)
            {
                g += delta;
                if (g < 0.0)
                    g = 0.0;
                if (gainOut != nullptr)
                    gainOut[k] = static_cast<float> (g);
                g += gainOffset;
                emit (k);
            }
        }

        gain = g;
        readPos = r;
        countdown -= run;
        endHalfBlockIfDone();
        i += run;
    }
}

void Limiter::processStereo (float* left, float* right, int n, float* gainOut)
{
    for (int done = 0; done < n;)
    {
        const int len = std::min (n - done, maxChunkFrames (2));
        float* channels[] = {left + done, right + done};
        processChunk<2> (channels, len, gainOut != nullptr ? gainOut + done : nullptr);
        done += len;
    }
}

void Limiter::processMono (float* data, int n, float* gainOut)
{
    for (int done = 0; done < n;)
    {
        const int len = std::min (n - done, maxChunkFrames (1));
        float* channels[] = {data + done};
        processChunk<1> (channels, len, gainOut != nullptr ? gainOut + done : nullptr);
        done += len;
    }
}

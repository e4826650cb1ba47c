/*
 * Checks the Limiter's derived sizes, its look-ahead delay and gain curve, its clamping, reset and
 * rate changes, and that its fast and traced paths agree. Each test builds a limiter with
 * makePlayerLimiter's fixed settings at some rate. It runs processStereo or processMono in place
 * on vectors and reads output samples at known offsets from the write-offset delay. Passing a
 * gains array records the gain applied to each sample. The expected sizes for three rates come
 * from a parameterised table.
 */
#include "engine/Limiter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
Limiter makePlayerLimiter (double rate)
{
    // The player's fixed settings; only the rate varies between tests.
    return Limiter (1.0, 1.0, 200.0, 1.0, rate);
}

struct SizeCase
{
    double rate;
    int lookahead;
    int halfBlock;
    // In each row lookahead = halfBlock × blocksPerLookahead: 22 × 2 = 44 at 44100 Hz, and 22 × 3
    // = 66 at 45000 Hz.
    int blocksPerLookahead;
    // In each row window is rate / 5, for example 44100 / 5 = 8820.
    int window;
    int bufferLength;
    // In each row delay = lookahead + halfBlock, for example 44 + 22 = 66 at 44100 Hz and 66 + 22
    // = 88 at 45000 Hz.
    int delay;
};

class LimiterSizes : public testing::TestWithParam<SizeCase>
{
};
} // namespace

TEST_P (LimiterSizes, DerivesLookaheadWindowBufferAndDelayFromTheRate)
{
    const auto c = GetParam();
    auto limiter = makePlayerLimiter (c.rate);

    EXPECT_EQ (limiter.getLookaheadSamples(), c.lookahead);
    EXPECT_EQ (limiter.getHalfBlock(), c.halfBlock);
    EXPECT_EQ (limiter.getBlocksPerLookahead(), c.blocksPerLookahead);
    EXPECT_EQ (limiter.getWindowSamples(), c.window);
    EXPECT_EQ (limiter.getBufferLength(), c.bufferLength);
    EXPECT_EQ (limiter.getWriteOffset(), c.delay);
    // Read just after this limiter is built, the globals must hold this rate's half-block and its
    // reciprocal.
    EXPECT_EQ (limiterHalfBlock, c.halfBlock);
    EXPECT_DOUBLE_EQ (limiterInvHalfBlock, 1.0 / c.halfBlock);
}

TEST_P (LimiterSizes, PeakOfTwoLeavesAsExactlyOneAfterTheDelay)
{
    const auto c = GetParam();
    auto limiter = makePlayerLimiter (c.rate);
    std::vector<float> left (3000, 0.25f), right (3000, 0.25f);
    // Opposite-signed peaks of 2 sit on a constant 0.25 bed.
    left[1500] = 2.0f;
    right[1500] = -2.0f;

    limiter.processStereo (left.data(), right.data(), 3000, nullptr);

    // The comparison is exact: the peak, moved later by the write offset, comes out at exactly
    // ±1.0.
    EXPECT_EQ (left[(size_t)(1500 + c.delay)], 1.0f);
    EXPECT_EQ (right[(size_t)(1500 + c.delay)], -1.0f);
    // Output 1500 holds input 1500 − delay, which is still the 0.25 bed at full gain.
    EXPECT_FLOAT_EQ (left[1500], 0.25f) << "the gain only falls once the peak is in the look-ahead";
}

// The name generator turns each rate into a suffix such as Rate44100.
INSTANTIATE_TEST_SUITE_P (PlayerSettings, LimiterSizes,
                          testing::Values (SizeCase{44100.0, 44, 22, 2, 8820, 16560, 66},
                                           SizeCase{48000.0, 48, 24, 2, 9600, 16576, 72},
                                           SizeCase{45000.0, 66, 22, 3, 9000, 16648, 88}),
                          [] (const testing::TestParamInfo<SizeCase>& info)
                          { return "Rate" + std::to_string ((int)info.param.rate); });

TEST (Limiter, ConstantHalfScalePassesUnchangedAfterTheDelay)
{
    // At 45000 Hz the look-ahead spans three half-blocks, unlike the other two rates.
    for (double rate : {44100.0, 48000.0, 45000.0})
    {
        auto limiter = makePlayerLimiter (rate);
        const int delay = limiter.getWriteOffset();
        std::vector<float> left (2048, 0.5f), right (2048, 0.5f);

        limiter.processStereo (left.data(), right.data(), 2048, nullptr);

        for (int i = 0; i < 2048; ++i)
        {
            // The first delay samples are zero because the delay line starts silent; after that,
            // 0.5 passes at unity gain.
            const float expected = i < delay ? 0.0f : 0.5f;
            ASSERT_FLOAT_EQ (left[(size_t)i], expected) << "rate " << rate << " sample " << i;
            ASSERT_FLOAT_EQ (right[(size_t)i], expected) << "rate " << rate << " sample " << i;
        }
    }
}

TEST (Limiter, LonePeakOfTwoLeavesAsExactlyOneAndTheGainRecoversSlowly)
{
    auto limiter = makePlayerLimiter (44100.0);
    const int peakAt = 1000, n = 2000;
    std::vector<float> left ((size_t)n, 0.0f), right ((size_t)n, 0.0f), gains ((size_t)n);
    left[peakAt] = right[peakAt] = 2.0f;

    limiter.processStereo (left.data(), right.data(), n, gains.data());

    // 66 is the 44100 Hz write offset from the size table.
    const int out = peakAt + 66;
    EXPECT_EQ (left[out], 1.0f);
    EXPECT_EQ (right[out], 1.0f);
    EXPECT_GT (gains[out], 0.5f);
    EXPECT_LT (gains[out], 0.501f);

    // A linear fall of 44 samples that ends at 0.5 within the half-block before the peak leaves.
    const auto lowest = (int)(std::min_element (gains.begin(), gains.end()) - gains.begin());
    EXPECT_GE (lowest, out - 22);
    EXPECT_LT (lowest, out);
    EXPECT_NEAR (gains[(size_t)lowest], 0.5, 1e-6);
    // Going back 22 and 44 samples from the lowest point gives 0.75 and 1.0. That is a straight
    // fall from 1 to 0.5 of 0.5 / 44 ≈ 0.0114 per sample.
    EXPECT_NEAR (gains[(size_t)lowest - 22], 0.75, 1e-6);
    EXPECT_NEAR (gains[(size_t)lowest - 44], 1.0, 1e-6);

    // The release rises by at most (1 - gain) / 8820 per sample, the gain taken at each half-block.
    EXPECT_NEAR (gains[out + 500], 0.524, 0.005);
    // With the gain near 0.5 at out, each step is bounded by 0.5 / 8820 ≈ 0.0000567, so 500
    // samples can add at most about 0.028. The expected 0.524 ± 0.005 lies inside that.
    for (int i = out; i < out + 500; ++i)
    {
        ASSERT_GT (gains[(size_t)i + 1], gains[(size_t)i]) << i;
        // The 1e-7 term allows for float rounding in the recorded gains.
        ASSERT_LE (gains[(size_t)i + 1] - gains[(size_t)i], (1.0 - gains[out]) / 8820 + 1e-7) << i;
    }

    // Outside the peak the input is silence, and the first 66 outputs come from the silent delay
    // line, so only one sample is non-zero.
    for (int i = 0; i < n; ++i)
        if (i != out)
            EXPECT_EQ (left[(size_t)i], 0.0f) << i;
}

TEST (Limiter, ClampsEverySampleToTheCeiling)
{
    // A sudden loud run after a quiet one: the gain cannot fall fast enough for the first
    // frames, which the clamp must catch.
    auto limiter = Limiter (1.0, 4.0, 200.0, 1.0, 44100.0);
    std::vector<float> left (4000), right (4000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The input alternates at ±3.5 from the first sample, with right the mirror of left.
        left[i] = i % 2 == 0 ? 3.5f : -3.5f;
        right[i] = -left[i];
    }

    limiter.processStereo (left.data(), right.data(), 4000, nullptr);

    // From sample 66, the 44100 Hz delay, every output has a magnitude of exactly 1.0.
    for (size_t i = 66; i < left.size(); ++i)
    {
        ASSERT_EQ (std::abs (left[i]), 1.0f) << i;
        ASSERT_EQ (std::abs (right[i]), 1.0f) << i;
    }
}

TEST (Limiter, PeaksRisingEveryHalfBlockNeverFlipTheOutputsSign)
{
    // Each half-block four times louder than the one before: the falls planned for the earlier
    // peaks add up to more than the gain there is, which must stop at silence, not go negative.
    const int delay = 66, halfBlock = 22;
    // The input is 100 samples of silence, then six half-blocks of rising level, then 400 of
    // silence.
    std::vector<float> left (100 + 6 * halfBlock + 400, 0.0f);
    for (int i = 0; i < 6 * halfBlock; ++i)
        left[(size_t)(100 + i)] = std::pow (4.0f, (float)(i / halfBlock + 1));
    std::vector<float> right (left.size());
    std::transform (left.begin(), left.end(), right.begin(), [] (float v) { return -v; });
    const auto input = left;

    auto limiter = makePlayerLimiter (44100.0);
    limiter.processStereo (left.data(), right.data(), (int)left.size(), nullptr);

    for (size_t i = delay; i < left.size(); ++i)
    {
        // A product ≥ 0 means no output takes the opposite sign of the input it came from, delay
        // samples earlier; zero output is allowed.
        ASSERT_GE (left[i] * input[i - delay], 0.0f) << i;
        ASSERT_LE (right[i] * input[i - delay], 0.0f) << i;
    }
    EXPECT_GE (limiter.getGain(), 0.0);
}

TEST (Limiter, MonoDelaysAndLimitsLikeStereo)
{
    auto limiter = makePlayerLimiter (48000.0);
    std::vector<float> data (1000, 0.5f);
    data[500] = 2.0f;

    limiter.processMono (data.data(), 1000, nullptr);

    // At 48000 Hz the delay is 72. Index 71 is still delay-line silence, 72 is the first input
    // sample, and 572 is the peak from index 500.
    EXPECT_EQ (data[71], 0.0f);
    EXPECT_FLOAT_EQ (data[72], 0.5f);
    EXPECT_EQ (data[572], 1.0f);
}

TEST (Limiter, ResetAfterAPeakRestoresFullGainAndSilence)
{
    auto limiter = makePlayerLimiter (44100.0);
    // 40 samples at level 2 pull the gain below 0.9 although, being fewer than the 66-sample
    // delay, none of them has come out yet.
    std::vector<float> left (40, 2.0f), right (40, 2.0f);
    limiter.processStereo (left.data(), right.data(), 40, nullptr);
    ASSERT_LT (limiter.getGain(), 0.9);

    limiter.reset();

    EXPECT_EQ (limiter.getGain(), 1.0);
    std::vector<float> l2 (200, 0.5f), r2 (200, 0.5f);
    limiter.processStereo (l2.data(), r2.data(), 200, nullptr);
    // After reset the delay line is silent again. 65 is its last zero at 44100 Hz, and from 66 on
    // the new 0.5 passes at unity gain.
    EXPECT_EQ (l2[65], 0.0f);
    EXPECT_FLOAT_EQ (l2[66], 0.5f);
    EXPECT_FLOAT_EQ (l2[199], 0.5f);
}

TEST (Limiter, RateChangeKeepsLargerBuffersAndGrowsForHigherRates)
{
    auto limiter = makePlayerLimiter (48000.0);

    // Moving down to 44100 Hz takes that rate's 66-sample offset but keeps the 16576-sample buffer
    // sized for 48000, which is larger than 44100's 16560.
    limiter.setSampleRate (44100.0);
    EXPECT_EQ (limiter.getWriteOffset(), 66);
    EXPECT_EQ (limiter.getBufferLength(), 16576);

    // 96000 Hz needs more room, so the buffer grows to 16768 and the offset becomes 144.
    limiter.setSampleRate (96000.0);
    EXPECT_EQ (limiter.getWriteOffset(), 144);
    EXPECT_EQ (limiter.getBufferLength(), 16768);
}

TEST (Limiter, VeryLowRatesStillProcessFiniteSamples)
{
    // These rates are far below the table's; the outputs must stay finite, with left within ±1.
    for (double rate : {1.0, 100.0, 1999.0})
    {
        auto limiter = makePlayerLimiter (rate);
        std::vector<float> left (300, 0.5f), right (300, 0.5f);
        left[10] = 3.0f;

        limiter.processStereo (left.data(), right.data(), 300, nullptr);

        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i]) && std::abs (left[i]) <= 1.0f) << rate;
            // The right input never exceeds 0.5, so its output must stay within 0.5 as well.
            ASSERT_TRUE (std::isfinite (right[i]) && std::abs (right[i]) <= 0.5f) << rate;
        }
        // The last right sample is still positive, so the bed is still getting through at the end.
        EXPECT_GT (right[299], 0.0f) << rate;
    }
}

TEST (Limiter, FastPathsGiveTheSameSamplesAsTheStepByStepPath)
{
    // Asking for the gain trace takes the plain per-sample path; without it the limiter skips
    // work it can prove changes nothing. Loud bursts, silence and quiet passages over many
    // buffer wraps, in odd block sizes, must come out bit for bit the same.
    for (int numChannels : {1, 2})
    {
        // Both limiters get the same settings and identical inputs; only traced is given a gains
        // array.
        Limiter traced = makePlayerLimiter (48000.0), fast = makePlayerLimiter (48000.0);
        // Seed 7 makes the block sizes and samples the same on every run.
        juce::Random random (7);
        std::vector<float> gains (4000);

        for (int block = 0; block < 200; ++block)
        {
            // Blocks 25, 75, 125 and 175 reset both limiters.
            if (block % 50 == 25)
            {
                traced.reset(); // back to unity gain, the cheapest path
                fast.reset();
            }

            // Block lengths run from 1 to 3999 samples, averaging about 2000 over 200 blocks. That
            // is many times the 16576-sample buffer, so the write position wraps repeatedly.
            const int n = 1 + random.nextInt (3999);
            // Blocks 0, 5, 10 and so on are loud (3.0), the block after each is silent, and the
            // other three are at 0.8.
            const float level = block % 5 == 0 ? 3.0f : (block % 5 == 1 ? 0.0f : 0.8f);
            std::vector<float> a ((size_t)n), b ((size_t)n), c ((size_t)n), d ((size_t)n);
            for (int i = 0; i < n; ++i)
            {
                // a and b go to traced, c and d to fast, and each pair holds the same values.
                a[(size_t)i] = c[(size_t)i] = level * (random.nextFloat() * 2.0f - 1.0f);
                b[(size_t)i] = d[(size_t)i] = level * (random.nextFloat() * 2.0f - 1.0f);
            }

            if (numChannels == 2)
            {
                traced.processStereo (a.data(), b.data(), n, gains.data());
                fast.processStereo (c.data(), d.data(), n, nullptr);
            }
            else
            {
                traced.processMono (a.data(), n, gains.data());
                fast.processMono (c.data(), n, nullptr);
            }

            // Vector equality compares every float exactly, so both paths must produce the same
            // samples.
            ASSERT_EQ (a, c) << "channels " << numChannels << " block " << block;
            ASSERT_EQ (b, d) << "channels " << numChannels << " block " << block;
            ASSERT_EQ (traced.getGain(), fast.getGain());
        }
    }
}

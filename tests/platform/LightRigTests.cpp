/*
 * Checks LightRig, which turns triggered presets into channel levels over time, and checks the two
 * line readers, which answer with the reason a line is malformed. Each rig test builds a rig from
 * parsed preset lines, triggers a bank and preset with a fade length and a start time, then
 * samples levelsAt and isFading at chosen times. Expected levels blend linearly from where each
 * channel stood when the trigger came to the preset's level, rounded to a whole level. Channel 1
 * is element 0 of the levels.
 */
#include "platform/standin/LightRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// An RGB wash on 1-3 and a white back light on 4, as the bundled controller's demo rig.
LightRig demoRig()
{
    // Each line gives a bank, a preset and channel levels; the test expects no complaint for any
    // of them, and the extra output names the line that drew one.
    LightRig rig;
    for (auto* line : {"Front Wash/Red: 1=255 2=0 3=0", "Front Wash/Blue: 1=0 2=0 3=255",
                       "Front Wash/Warm: 1=255 2=120", "Back Light/White: 4=255", "Back Light/Amber: 4=100"})
    {
        // A fresh PresetLevels per line, so no line's levels carry into the next.
        PresetLevels preset;
        EXPECT_EQ (parsePresetLevels (line, preset), "") << line;
        rig.addPreset (preset);
    }
    return rig;
}

// Copies the first count levels; the levels must hold at least count entries.
std::vector<int> firstChannels (const DmxLevels& levels, int count = 5)
{
    return std::vector<int> (levels.begin(), levels.begin() + count);
}
} // namespace

TEST (LightRig, AFadeMovesTheBanksChannelsLinearlyFromWhereTheyStand)
{
    auto rig = demoRig();
    // A zero fade is a cut: Red stands at 255 on channel 1 at once, and nothing is fading.
    rig.trigger ("Front Wash", "Red", 0.0, 10.0);
    EXPECT_EQ (firstChannels (rig.levelsAt (10.0)), std::vector<int> ({255, 0, 0, 0, 0}));
    EXPECT_FALSE (rig.isFading (10.0));

    // Blue fades over 2 s from 20.0 while Red stands at 255, so the fade starts from Red's levels.
    rig.trigger ("Front Wash", "Blue", 2.0, 20.0);
    EXPECT_EQ (firstChannels (rig.levelsAt (20.0)), std::vector<int> ({255, 0, 0, 0, 0}));
    EXPECT_TRUE (rig.isFading (20.0));
    // A quarter of the way in, channel 1 is 255 - 63.75 = 191.25, shown as 191, and channel 3 is
    // 63.75, shown as 64.
    EXPECT_EQ (firstChannels (rig.levelsAt (20.5)), std::vector<int> ({191, 0, 64, 0, 0}));
    // Halfway, both channels are at 127.5, shown as 128.
    EXPECT_EQ (firstChannels (rig.levelsAt (21.0)), std::vector<int> ({128, 0, 128, 0, 0}));
    EXPECT_EQ (firstChannels (rig.levelsAt (22.0)), std::vector<int> ({0, 0, 255, 0, 0}));
    // Long after the fade's end, the levels stay on the preset's.
    EXPECT_EQ (firstChannels (rig.levelsAt (99.0)), std::vector<int> ({0, 0, 255, 0, 0}));
    EXPECT_FALSE (rig.isFading (22.0));
}

TEST (LightRig, ANewTriggerMidFadeStartsFromTheLevelsReached)
{
    auto rig = demoRig();
    // Halfway through this 2 s fade, at 1.0, channel 1 has reached 127.5, shown as 128.
    rig.trigger ("Front Wash", "Red", 2.0, 0.0); // 0 -> 255 on channel 1
    rig.trigger ("Front Wash", "Off", 1.0, 1.0); // from 128, not from 255 or 0
    EXPECT_EQ (firstChannels (rig.levelsAt (1.0)), std::vector<int> ({128, 0, 0, 0, 0}));
    // Off fades channel 1 from 128 to 0 over 1 s, so half of it leaves 64.
    EXPECT_EQ (firstChannels (rig.levelsAt (1.5)), std::vector<int> ({64, 0, 0, 0, 0}));
    EXPECT_EQ (firstChannels (rig.levelsAt (2.0)), std::vector<int> ({0, 0, 0, 0, 0}));
}

TEST (LightRig, BanksLayerAndOffDarkensOnlyItsOwnChannels)
{
    auto rig = demoRig();
    rig.trigger ("Front Wash", "Warm", 0.0, 1.0);
    rig.trigger ("Back Light", "Amber", 0.0, 1.0);
    // Warm sets channels 1 and 2 and Amber sets channel 4; the two banks do not touch each other's
    // channels.
    EXPECT_EQ (firstChannels (rig.levelsAt (1.0)), std::vector<int> ({255, 120, 0, 100, 0}));

    // A preset sets every channel of its bank: those it does not name go to 0.
    rig.trigger ("Front Wash", "Blue", 0.0, 2.0);
    // Blue does not name channel 2, yet Warm's 120 there drops to 0, and the Back Light keeps its
    // 100.
    EXPECT_EQ (firstChannels (rig.levelsAt (2.0)), std::vector<int> ({0, 0, 255, 100, 0}));

    rig.trigger ("Back Light", "Off", 0.0, 3.0);
    EXPECT_EQ (firstChannels (rig.levelsAt (3.0)), std::vector<int> ({0, 0, 255, 0, 0}));

    // Unknown banks and presets without levels change nothing else.
    rig.trigger ("Movers", "Sweep", 0.0, 4.0);
    EXPECT_EQ (firstChannels (rig.levelsAt (4.0)), std::vector<int> ({0, 0, 255, 0, 0}));
}

TEST (LightRig, AChannelOfTwoBanksShowsTheHigherLevel)
{
    LightRig rig;
    PresetLevels a, b;
    parsePresetLevels ("House/Full: 1=200", a);
    parsePresetLevels ("Stage/Dim: 1=50", b);
    rig.addPreset (a);
    rig.addPreset (b);
    rig.trigger ("Stage", "Dim", 0.0, 0.0);
    rig.trigger ("House", "Full", 0.0, 0.0);
    // Both banks set channel 1, and the 200 of House wins over the 50 of Stage whatever the order
    // of their triggers.
    EXPECT_EQ (rig.levelsAt (0.0)[0], 200);
    rig.trigger ("House", "Off", 0.0, 1.0);
    // Turning House off leaves Stage's 50 showing on the shared channel.
    EXPECT_EQ (rig.levelsAt (1.0)[0], 50);
}

TEST (LightRig, ACatchUpHoldsTheLookAndLandsOnTheFinalOneWithoutFades)
{
    auto rig = demoRig();
    rig.trigger ("Back Light", "White", 0.0, 0.0);

    // While the catch-up lasts, the levels hold the look that stood at its start: White on channel
    // 4.
    rig.beginCatchUp (5.0);
    rig.trigger ("Front Wash", "Red", 3.0, 5.0);
    rig.trigger ("Back Light", "Off", 3.0, 5.0);
    // Front Wash is triggered twice; only its last preset, Blue, is to show once the catch-up
    // ends.
    rig.trigger ("Front Wash", "Blue", 3.0, 5.0);
    EXPECT_EQ (firstChannels (rig.levelsAt (5.0)), std::vector<int> ({0, 0, 0, 255, 0})); // held
    EXPECT_FALSE (rig.isFading (5.0));
    rig.endCatchUp();

    // The landing is a cut to Blue on the wash and Off on the back light, even though each trigger
    // asked for 3 s.
    EXPECT_EQ (firstChannels (rig.levelsAt (5.0)), std::vector<int> ({0, 0, 255, 0, 0}));
    EXPECT_FALSE (rig.isFading (5.0));

    // Fades work again after it.
    rig.trigger ("Front Wash", "Red", 2.0, 6.0);
    // A 2 s fade from 6.0 is halfway at 7.0: Blue's 255 and Red's 0 both reach 127.5, shown as
    // 128.
    EXPECT_EQ (firstChannels (rig.levelsAt (7.0)), std::vector<int> ({128, 0, 128, 0, 0}));
}

// The controller blacks a show out when it switches away from it, possibly in the middle of a
// catch-up whose end then goes to the other show: the dark show must not stay held.
TEST (LightRig, ABlackoutEndsACatchUpAndTheLightsRiseAgain)
{
    auto rig = demoRig();
    rig.trigger ("Back Light", "White", 0.0, 0.0);
    rig.beginCatchUp (5.0);
    // The blackout comes while the catch-up is still open and no endCatchUp follows.
    rig.blackout();

    EXPECT_EQ (firstChannels (rig.levelsAt (5.0)), std::vector<int> ({0, 0, 0, 0, 0}));
    rig.trigger ("Front Wash", "Red", 2.0, 6.0);
    EXPECT_TRUE (rig.isFading (6.5));
    // Red rises from 0 with a real fade, halfway to 255 at 7.0, so the rig holds nothing back
    // after the blackout.
    EXPECT_EQ (firstChannels (rig.levelsAt (7.0)), std::vector<int> ({128, 0, 0, 0, 0}));
}

TEST (LightRig, AFadeThatIsNotANumberOrBelowZeroIsACut)
{
    // Infinity is among the cases as well, and the test expects a cut for it too.
    for (double fade : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        auto rig = demoRig();
        rig.trigger ("Front Wash", "Red", fade, 1.0);
        EXPECT_EQ (rig.levelsAt (1.0)[0], 255) << fade;
        EXPECT_FALSE (rig.isFading (1.0)) << fade;
    }
}

TEST (LightRig, BlackoutDarkensEveryChannelAtOnce)
{
    auto rig = demoRig();
    rig.trigger ("Front Wash", "Warm", 0.0, 0.0);
    // A 5 s fade is running when the blackout comes; the blackout drops it along with every level.
    rig.trigger ("Back Light", "White", 5.0, 0.0);
    rig.blackout();
    // An empty DmxLevels is all zeros, so every channel is compared, not just the first five.
    EXPECT_EQ (rig.levelsAt (1.0), DmxLevels{});
    EXPECT_FALSE (rig.isFading (1.0));
}

TEST (PresetLevelsLine, ReadsBankPresetAndLevels)
{
    PresetLevels preset;
    // Runs of spaces between pairs are allowed, and channel 512 is the highest accepted.
    EXPECT_EQ (parsePresetLevels ("Front Wash/Red: 1=255 2=0   512=7", preset), "");
    EXPECT_EQ (preset.bank, "Front Wash");
    EXPECT_EQ (preset.preset, "Red");
    EXPECT_EQ (preset.levels, (std::vector<std::pair<int, int>>{{1, 255}, {2, 0}, {512, 7}}));

    // A line with no levels is accepted and leaves the levels list empty.
    EXPECT_EQ (parsePresetLevels ("Back Light/Off:", preset), "");
    EXPECT_TRUE (preset.levels.empty());
}

TEST (PresetLevelsLine, SaysWhatIsWrongWithAMalformedLine)
{
    const std::string expected = "expected <bank>/<preset>: <channel>=<level> ...";
    // A missing slash, a missing colon, an empty bank and an empty preset all get the same general
    // answer; a bad pair is quoted back as written.
    const std::pair<const char*, std::string> cases[] = {
        {"Front Wash Red: 1=255", expected},
        {"Front Wash/Red 1=255", expected},
        {"/Red: 1=255", expected},
        {"Front Wash/: 1=255", expected},
        {"Front Wash/Red: 1=255 2:0", "'2:0' is not <channel>=<level>"},
        {"Front Wash/Red: 1=full", "'1=full' is not <channel>=<level>"},
        {"Front Wash/Red: 1=-3", "'1=-3' is not <channel>=<level>"},
        {"Front Wash/Red: 0=255", "channel 0 is not between 1 and 512"},
        {"Front Wash/Red: 513=255", "channel 513 is not between 1 and 512"},
        {"Front Wash/Red: 3=256", "level 256 of channel 3 is not between 0 and 255"},
    };
    for (auto& [line, why] : cases)
    {
        PresetLevels preset;
        EXPECT_EQ (parsePresetLevels (line, preset), why) << line;
    }

    // parseUniverse accepts the full 32-bit unsigned range and refuses anything one above it as
    // well as words.
    unsigned int universe = 0;
    EXPECT_EQ (parseUniverse ("7", universe), "");
    EXPECT_EQ (universe, 7u);
    EXPECT_EQ (parseUniverse ("one", universe), "universe 'one' is not a number from 0 to 4294967295");
    EXPECT_EQ (parseUniverse ("4294967296", universe), "universe '4294967296' is not a number from 0 to 4294967295");
}

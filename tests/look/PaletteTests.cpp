/*
 * Tests loadColourScheme, which reads the main and contrast colours from the user settings and
 * rewrites the global palette. Each test stores text under keGuiColour and keComplementColour,
 * loads the scheme, then reads the globals. paletteEntries holds references to the twelve globals,
 * so expectPalette sees the values of the latest load, compared in the table's order.
 */
#include "look/Palette.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace
{
// How the preferences store a colour: the ARGB value as signed decimal text.
juce::String storedText (juce::uint32 argb)
{
    // The int32 cast makes the text signed: 0xff444d5a is stored as "-12300966".
    return juce::String ((juce::int32)argb);
}

void storeColours (const juce::String& main, const juce::String& contrast)
{
    userSettings().setValue ("keGuiColour", main);
    userSettings().setValue ("keComplementColour", contrast);
}

struct Entry
{
    const char* name;
    const juce::Colour& value;
};

const Entry paletteEntries[] = {
    {"guiColour", guiColour},
    {"guiShadeDark", guiShadeDark},
    {"guiShadeDarker", guiShadeDarker},
    {"guiShadeLight", guiShadeLight},
    {"guiShadeLighter", guiShadeLighter},
    {"textColour", textColour},
    {"textColourInverse", textColourInverse},
    {"complementColour", complementColour},
    {"accentHueMinus30", accentHueMinus30},
    {"accentHueMinus15", accentHueMinus15},
    {"accentHuePlus15", accentHuePlus15},
    {"accentHuePlus30", accentHuePlus30},
};

void expectPalette (const juce::uint32 (&expected)[12])
{
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ (paletteEntries[i].value.getARGB(), expected[i])
            << paletteEntries[i].name << " is " << paletteEntries[i].value.toString();
}
} // namespace

// The accents alone are derived (from the compiled-in contrast colour): the song boxes' five
// colours differ from the first start on.
TEST (Palette, WithoutAMainColourSettingTheCompiledInTableStandsEvenWithAContrastColour)
{
    userSettings().setValue ("keComplementColour", storedText (0xff00ff00));
    loadColourScheme();

    // The shades here differ from those derived from the same main colour in the next test
    // (0xff3b414a against 0xff38404b), and complementColour stays 0xffd38538 even though
    // 0xff00ff00 is stored.
    expectPalette ({0xff444d5a, 0xff3b414a, 0xff212e43, 0xff7f8b9d, 0xff858e9d, 0xffffffff, 0xff000000, 0xffd38538,
                    0xffa437d3, 0xffd33776, 0xff95d337, 0xff37d365});
}

TEST (Palette, StoredMainColourDerivesTheShadesAndAccentsInSinglePrecision)
{
    // -12300966 is 0xff444d5a, the compiled-in main colour, so only the derived shades change.
    storeColours ("-12300966", storedText (0xffd38538));
    loadColourScheme();

    expectPalette ({0xff444d5a, 0xff38404b, 0xff2f353e, 0xff515c6c, 0xff616e81, 0xffffffff, 0xff000000, 0xffd38538,
                    0xffa437d3, 0xffd33776, 0xff95d337, 0xff37d365});
}

TEST (Palette, LightMainColourGivesBlackTextAndClampedShades)
{
    storeColours (storedText (0xffe0d0c0), storedText (0xff2060a0));
    loadColourScheme();

    // Green 208 x 1.2 = 249.6 gives 0xf9 and blue 192 x 1.2 = 230.4 gives 0xe6, so fractions are
    // dropped.
    EXPECT_EQ (guiShadeLight.getARGB(), 0xfffff9e6u); // 224 x 1.2 passes 255
    EXPECT_EQ (guiShadeLighter.getARGB(), 0xffffffffu);
    EXPECT_EQ (textColour.getARGB(), 0xff000000u);
    EXPECT_EQ (textColourInverse.getARGB(), 0xffffffffu);
    EXPECT_EQ (complementColour.getARGB(), 0xff2060a0u);
}

TEST (Palette, TextTurnsBlackOnlyWhenTheMeanChannelPasses128)
{
    struct Case
    {
        juce::uint32 main;
        juce::uint32 text;
    };

    // Mean channels: 0x808080 gives 128, 0x818181 gives 129, 0xff8000 gives 383 / 3 = 127.7 and
    // 0xff8101 gives 385 / 3 = 128.3, so only a mean above 128 turns the text black.
    for (auto c : {Case{0xff808080, 0xffffffff}, Case{0xff818181, 0xff000000}, Case{0xffff8000, 0xffffffff},
                   Case{0xffff8101, 0xff000000}})
    {
        storeColours (storedText (c.main), {});
        loadColourScheme();
        EXPECT_EQ (textColour.getARGB(), c.text) << juce::Colour (c.main).toString();
        // XOR with 0x00ffffff flips red, green and blue but keeps alpha, so the inverse is the
        // other of black and white.
        EXPECT_EQ (textColourInverse.getARGB(), c.text ^ 0x00ffffffu) << juce::Colour (c.main).toString();
    }
}

TEST (Palette, GreyContrastColourGivesFourAccentsOfThatGrey)
{
    storeColours (storedText (0xff444d5a), storedText (0xff7f7f7f));
    loadColourScheme();

    for (auto* accent : {&accentHueMinus30, &accentHueMinus15, &accentHuePlus15, &accentHuePlus30})
        EXPECT_EQ (accent->getARGB(), 0xff7f7f7fu);
}

TEST (Palette, HandEditedColourThatIsUnreadableOrNotOpaqueKeepsTheColourInUse)
{
    const juce::uint32 mainInUse = 0xff203040;
    const juce::uint32 contrastInUse = 0xff30a050;

    // Each is rejected: text that is not a number, hexadecimal text, values whose alpha is zero
    // (12, and 16777215 = 0x00ffffff), a lone sign, and numbers outside the 32-bit signed range.
    for (const char* bad : {"dark blue", "0x00ff00", "12", "16777215", "-", "99999999999", "-2147483649"})
    {
        // A good pair is loaded first so there is a colour in use to keep.
        storeColours (storedText (mainInUse), storedText (contrastInUse));
        loadColourScheme();

        storeColours (bad, bad);
        loadColourScheme();

        EXPECT_EQ (guiColour.getARGB(), mainInUse) << bad;
        EXPECT_EQ (complementColour.getARGB(), contrastInUse) << bad;
        // The shade must also stay the one derived from the main colour in use.
        EXPECT_EQ (guiShadeDark.getARGB(), 0xff1a2835u) << bad;
    }
}

TEST (Palette, StoredTextIsReadLikeASignedDecimalNumber)
{
    struct Case
    {
        const char* text;
        juce::uint32 colour;
    };

    // Leading spaces are skipped and trailing text is ignored; 4282666330 is 0xff444d5a written
    // unsigned, and it reads as the same colour.
    for (auto c : {Case{"-12300966", 0xff444d5a}, Case{"  -16777216", 0xff000000}, Case{"-1 and more", 0xffffffff},
                   Case{"4282666330", 0xff444d5a}})
    {
        storeColours (c.text, {});
        loadColourScheme();
        EXPECT_EQ (guiColour.getARGB(), c.colour) << c.text;
    }
}

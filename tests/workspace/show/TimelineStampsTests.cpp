// Shapes and labels stamped from cached images against the same drawn directly: wherever they
// stand on whole pixels, and however the clip cuts them, only the rounding of anti-aliased
// edge pixels may differ.
#include "look/Palette.h"
#include "workspace/show/TimelineObj.h"
#include "workspace/show/TimelineStamps.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using DrawAt = std::function<void (juce::Graphics&, int x, int y)>;

struct StampCase
{
    const char* name;
    DrawAt stamped;
    DrawAt direct;
};

void PrintTo (const StampCase& c, std::ostream* os)
{
    *os << c.name;
}

const juce::Colour yellow (0xffffff00);
const juce::Colour black (0xff000000);
const juce::Colour boxColour = juce::Colour (0xffe0e0e0).withAlpha (0.7f);

// A varied background, so that a pixel blended twice or with the wrong weight shows.
juce::Image background()
{
    juce::Image image (juce::Image::RGB, 240, 90, false);
    juce::Graphics g (image);
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0xffd08030), 240.0f, 90.0f, false));
    g.fillAll();
    return image;
}

juce::Image drawn (const DrawAt& draw, int x, int y, juce::Rectangle<int> clip, juce::Point<int> origin)
{
    auto image = background();
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    g.setOrigin (origin);
    draw (g, x, y);
    return image;
}

int channelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// `shift` moves the shape from the place: a shape far wider than the image, shifted left by
// half its width, runs out of it on both sides.
StampCase marker (const char* name, float size, float width, float shift = 0.0f)
{
    return {name,
            [=] (juce::Graphics& g, int x, int y)
            { drawCueMarker (g, (float)x + shift, (float)y, size, width, yellow, black); },
            [=] (juce::Graphics& g, int x, int y)
            { drawCueMarkerDirectly (g, (float)x + shift, (float)y, size, width, yellow, black); }};
}

StampCase box (const char* name, float width, float height, float corner, float line, juce::Colour colour,
               float shift = 0.0f)
{
    return {name,
            [=] (juce::Graphics& g, int x, int y) {
                TimelineStamps::roundedBox (g, {(float)x + shift, (float)y, width, height}, corner, line, colour);
            },
            [=] (juce::Graphics& g, int x, int y)
            {
                g.setColour (colour);
                if (line > 0.0f)
                    g.drawRoundedRectangle ({(float)x + shift, (float)y, width, height}, corner, line);
                else
                    g.fillRoundedRectangle ({(float)x + shift, (float)y, width, height}, corner);
            }};
}

StampCase label (const char* name, const char* text, int width, int height, juce::Justification justification,
                 int lines, float minimumScale, float fontHeight = 14.0f)
{
    const auto font = arialFont (fontHeight);
    return {
        name,
        [=] (juce::Graphics& g, int x, int y)
        { TimelineStamps::fittedText (g, text, black, font, x, y, width, height, justification, lines, minimumScale); },
        [=] (juce::Graphics& g, int x, int y)
        {
            g.setColour (black);
            g.setFont (font);
            g.drawFittedText (text, x, y, width, height, justification, lines, minimumScale);
        }};
}
} // namespace

class TimelineStamped : public ::testing::TestWithParam<StampCase>
{
};

TEST_P (TimelineStamped, MatchesTheShapeDrawnDirectlyWhereverItStandsAndWhateverClipsIt)
{
    const auto& c = GetParam();
    const juce::Rectangle<int> wholeImage (0, 0, 240, 90);
    const struct
    {
        int x, y;
        juce::Rectangle<int> clip;
        juce::Point<int> origin;
    } places[] = {
        {20, 30, wholeImage, {}},      {131, 47, wholeImage, {}}, // odd rows and columns
        {-2, 2, wholeImage, {}},                                  // across the left and top edges
        {200, 80, wholeImage, {}},                                // across the right and bottom edges
        {60, 40, {58, 37, 23, 9}, {}},                            // a clip that cuts through it
        {20, 30, wholeImage, {3, 1}},                             // in a component one row lower on the screen
    };

    int drawnPixels = 0;
    for (const auto& place : places)
    {
        // Twice: the first draw renders the stamp, the second only stamps it.
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto stamped = drawn (c.stamped, place.x, place.y, place.clip, place.origin);
            const auto direct = drawn (c.direct, place.x, place.y, place.clip, place.origin);
            const auto untouched = background();

            int differing = 0;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 240; ++x)
                {
                    const auto expected = direct.getPixelAt (x, y);
                    if (channelDifference (stamped.getPixelAt (x, y), expected) > 24)
                        ++differing;
                    if (expected != untouched.getPixelAt (x, y))
                        ++drawnPixels;
                }

            EXPECT_EQ (differing, 0) << "at " << place.x << ", " << place.y << ", pass " << pass;
        }
    }
    EXPECT_GT (drawnPixels, 0) << "nothing was drawn anywhere";
}

INSTANTIATE_TEST_SUITE_P (
    Cases, TimelineStamped,
    ::testing::Values (
        marker ("Diamond", 6.0f, 0.0f), marker ("FadeBar", 6.0f, 14.0f), marker ("Arrow", 5.0f, -9.0f),
        box ("FilledBox", 57.0f, 10.0f, 3.0f, 0.0f, boxColour),
        box ("TallFilledBox", 30.0f, 52.0f, 5.0f, 0.0f, juce::Colour (0xffff0000).withAlpha (0.9f)),
        box ("OutlinedBox", 57.0f, 10.0f, 3.0f, 2.0f, yellow),
        // Larger than a stamp may be (a long cue or memo zoomed in): drawn only near the clip.
        marker ("FadeBarWiderThanAStamp", 6.0f, 6000.0f), marker ("FadeBarAcrossTheImage", 6.0f, 6000.0f, -3000.0f),
        marker ("ArrowLongerThanAStamp", 5.0f, -6000.0f), marker ("ArrowAcrossTheImage", 5.0f, -6000.0f, 3000.0f),
        box ("BoxWiderThanAStamp", 6000.0f, 10.0f, 3.0f, 0.0f, boxColour),
        box ("BoxAcrossTheImage", 6000.0f, 10.0f, 3.0f, 0.0f, boxColour, -3000.0f),
        box ("OutlinedBoxAcrossTheImage", 6000.0f, 24.0f, 5.0f, 2.0f, yellow, -3000.0f),
        box ("BoxTallerThanAStamp", 30.0f, 6000.0f, 5.0f, 0.0f, boxColour),
        label ("CentredLine", "Preset 12", 200, 10, juce::Justification::centred, 1, 0.0f),
        label ("Descenders", "gypsy jig", 90, 16, juce::Justification::left, 1, 0.0f),
        label ("TwoLines", "Very long preset name for fitting", 80, 24, juce::Justification::left, 2, 0.0f),
        label ("Curtailed", "Verse lyric line 3 and more words", 40, 60, juce::Justification::left, 6, 1.0f),
        // A 12-px font centred in 9 px puts the baseline half-way between two rows.
        label ("BaselineBetweenRows", "Chase 1", 60, 9, juce::Justification::centred, 1, 0.0f, 12.0f)),
    [] (const ::testing::TestParamInfo<StampCase>& info) { return std::string (info.param.name); });

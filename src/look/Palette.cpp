#include "Palette.h"

#include "settings/Settings.h"

#include <cmath>

juce::Colour guiColour{0xff444d5a};
juce::Colour guiShadeDark{0xff3b414a};
juce::Colour guiShadeDarker{0xff212e43};
juce::Colour guiShadeLight{0xff7f8b9d};
juce::Colour guiShadeLighter{0xff858e9d};
juce::Colour textColour{0xffffffff};
juce::Colour textColourInverse{0xff000000};
juce::Colour complementColour{0xffd38538};
juce::Colour accentHueMinus30{0xffd38538};
juce::Colour accentHueMinus15{0xffd38538};
juce::Colour accentHuePlus15{0xffd38538};
juce::Colour accentHuePlus30{0xffd38538};

namespace
{
// The colour settings hold the ARGB value as signed decimal text. Text that is not a number,
// or a colour that is not opaque, can only come from a hand edit: taking it would make the
// interface unreadable or invisible, so the colour keeps the value it has.
bool parseStoredColour (const juce::String& text, juce::Colour& colour)
{
    auto digits = text.trimStart();
    const bool negative = digits.startsWithChar ('-');

    if (negative || digits.startsWithChar ('+'))
        digits = digits.substring (1);

    digits = digits.initialSectionContainingOnly ("0123456789");

    if (digits.isEmpty() || digits.length() > 10)
        return false;

    auto value = digits.getLargeIntValue();

    if (negative)
        value = -value;

    if (value < (juce::int64)std::numeric_limits<juce::int32>::min() ||
        value > (juce::int64)std::numeric_limits<juce::uint32>::max())
        return false;

    const juce::Colour parsed ((juce::uint32) (value & 0xffffffff));

    if (parsed.getAlpha() != 0xff)
        return false;

    colour = parsed;
    return true;
}

juce::uint8 scaledChannel (juce::uint8 channel, float factor)
{
    return (juce::uint8)juce::jlimit (0.0f, 255.0f, (float)channel * factor);
}
} // namespace

juce::Colour guiShadeOf (float factor)
{
    return juce::Colour (scaledChannel (guiColour.getRed(), factor), scaledChannel (guiColour.getGreen(), factor),
                         scaledChannel (guiColour.getBlue(), factor), (juce::uint8)0xff);
}

// Single-precision throughout: the stored shades and accents are what float arithmetic gives,
// and double differs by one in some channels.
HslColour rgbToHsl (juce::Colour colour)
{
    const float r = (float)colour.getRed() / 255.0f;
    const float g = (float)colour.getGreen() / 255.0f;
    const float b = (float)colour.getBlue() / 255.0f;

    const float max = juce::jmax (r, g, b);
    const float min = juce::jmin (r, g, b);
    const float d = max - min;

    HslColour hsl;
    hsl.l = (max + min) / 2.0f;

    if (d == 0.0f)
        return hsl;

    hsl.s = hsl.l < 0.5f ? d / (max + min) : d / (2.0f - max - min);

    const float dr = ((max - r) / 6.0f + d / 2.0f) / d;
    const float dg = ((max - g) / 6.0f + d / 2.0f) / d;
    const float db = ((max - b) / 6.0f + d / 2.0f) / d;

    if (r == max)
        hsl.h = db - dg;
    else if (g == max)
        hsl.h = 1.0f / 3.0f + dr - db;
    else
        hsl.h = 2.0f / 3.0f + dg - dr;

    if (hsl.h < 0.0f)
        hsl.h += 1.0f;

    if (hsl.h > 1.0f)
        hsl.h -= 1.0f;

    return hsl;
}

float hueToRgb (float p, float q, float h)
{
    if (h < 0.0f)
        h += 1.0f;

    if (h > 1.0f)
        h -= 1.0f;

    if (6.0f * h < 1.0f)
        return p + (q - p) * 6.0f * h;

    if (2.0f * h < 1.0f)
        return q;

    if (3.0f * h < 2.0f)
        return p + (q - p) * (2.0f / 3.0f - h) * 6.0f;

    return p;
}

juce::Colour hslToRgb (HslColour hsl)
{
    if (hsl.s == 0.0f)
    {
        const auto grey = (juce::uint8) (hsl.l * 255.0f);
        return juce::Colour (grey, grey, grey, (juce::uint8)0xff);
    }

    const float q = hsl.l < 0.5f ? hsl.l * (1.0f + hsl.s) : (hsl.l + hsl.s) - hsl.s * hsl.l;
    const float p = 2.0f * hsl.l - q;

    return juce::Colour ((juce::uint8) (255.0f * hueToRgb (p, q, hsl.h + 1.0f / 3.0f)),
                         (juce::uint8) (255.0f * hueToRgb (p, q, hsl.h)),
                         (juce::uint8) (255.0f * hueToRgb (p, q, hsl.h - 1.0f / 3.0f)), (juce::uint8)0xff);
}

juce::Colour complementWithHueShift (float shift)
{
    auto hsl = rgbToHsl (complementColour);
    hsl.h += shift;

    if (hsl.h > 1.0f)
        hsl.h -= 1.0f;

    if (hsl.h < 0.0f)
        hsl.h += 1.0f;

    return hslToRgb (hsl);
}

namespace
{
void deriveAccents()
{
    accentHueMinus30 = complementWithHueShift (-0.3f);
    accentHueMinus15 = complementWithHueShift (-0.15f);
    accentHuePlus15 = complementWithHueShift (0.15f);
    accentHuePlus30 = complementWithHueShift (0.3f);
}
} // namespace

void loadColourScheme()
{
    auto& settings = userSettings();
    const auto mainText = settings.getValue ("keGuiColour", {});

    // Until the user first picks a colour the compiled-in palette stands, shades included;
    // only the four accents are derived at once, or every song box would have the contrast
    // colour whatever colour it was given.
    if (mainText.isEmpty())
    {
        deriveAccents();
        return;
    }

    parseStoredColour (mainText, guiColour);

    guiShadeDark = guiShadeOf (0.8333333f);
    guiShadeDarker = guiShadeOf (0.6944444f);
    guiShadeLight = guiShadeOf (1.2f);
    guiShadeLighter = guiShadeOf (1.44f);

    const float mean = ((float)guiColour.getRed() + (float)guiColour.getGreen() + (float)guiColour.getBlue()) / 3.0f;
    const bool lightMainColour = mean > 128.0f;
    textColour = lightMainColour ? juce::Colour (0xff000000) : juce::Colour (0xffffffff);
    textColourInverse = lightMainColour ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);

    const auto complementText = settings.getValue ("keComplementColour", {});

    if (complementText.isNotEmpty())
        parseStoredColour (complementText, complementColour);

    deriveAccents();
}

juce::String arialFaceName()
{
    // A face the framework cannot find still draws, with its fallback face's glyphs, but with
    // none of their measures: the whole height counts as ascent, text stands on the bottom of
    // its line and loses its descenders. Where the system has no "Arial" (Linux), the face
    // made to its metrics stands in for it, else the framework's own sans-serif face.
    static const juce::String name = []
    {
        const auto names = juce::Font::findAllTypefaceNames();
        for (auto* candidate : {"Arial", "Liberation Sans", "Arimo"})
            if (names.contains (candidate))
                return juce::String (candidate);
        return juce::Font::getDefaultSansSerifFontName();
    }();
    return name;
}

juce::Font arialFont (float size)
{
    return juce::Font (arialFaceName(), size, juce::Font::plain);
}

float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const double v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a);
    const auto lb = luminance (b);
    return (float)((juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05));
}

juce::Colour readableTextOn (juce::Colour background)
{
    const juce::Colour black (0xff000000), white (0xffffffff);
    return contrastRatio (black, background) >= contrastRatio (white, background) ? black : white;
}

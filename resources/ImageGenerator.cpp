// Draws the pictures that the program compiles in, and writes them both as PNG files (to look
// at) and as a C++ table of their bytes. Every picture is drawn here, from shapes: the icons
// sit on a shaded disc with a dark rim and a white glyph, so that they read on dark and on
// light panels alike.
//
// Usage: ke_image_generator <output folder>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

namespace
{
using namespace juce;

// The white glyph and the dark rim are shared by the badges, the emblem and the outlined text.
const Colour glyphColour (0xffffffff);
const Colour rimColour (0xff1b1f26);

const Colour green (0xff3fa34d);
const Colour red (0xffd0453a);
const Colour blue (0xff3c7dd9);
const Colour teal (0xff2a9d8f);
const Colour orange (0xffe08a2c);
const Colour purple (0xff8a5cc7);
const Colour slate (0xff5f6f86);

// A shaded disc filling a 48 x 48 picture, with room for its shadow.
void drawBadge (Graphics& g, Colour colour)
{
    // A 42-px disc at (3, 2) in a 48 × 48 picture leaves 3 px at each side and 4 px below, which
    // is room for the 3-px shadow shifted 1 px down.
    const Rectangle<float> disc (3.0f, 2.0f, 42.0f, 42.0f);

    Path shadowShape;
    shadowShape.addEllipse (disc);
    // The shadow is drawn first, so the disc covers its inner part.
    DropShadow (Colour (0x60000000), 3, {0, 1}).drawForPath (g, shadowShape);

    // Both gradient points share x = 0, so the shading runs only vertically, from lighter at the
    // top to darker at the bottom.
    g.setGradientFill (ColourGradient (colour.brighter (0.35f), 0.0f, disc.getY(), colour.darker (0.45f), 0.0f,
                                       disc.getBottom(), false));
    g.fillEllipse (disc);

    g.setColour (Colour (0x33ffffff));
    // The disc reduced by 6 sideways and 2 vertically, then cut to 18 high, gives a translucent 30
    // × 18 highlight at (9, 4) across the top.
    g.fillEllipse (disc.reduced (6.0f, 2.0f).withHeight (18.0f));

    g.setColour (rimColour);
    // Inset by half the 1.5-px width, so the stroke's outer edge meets the disc's edge.
    g.drawEllipse (disc.reduced (0.75f), 1.5f);
}

// The glyph in white, with a soft dark edge so it stays crisp on the light part of the disc.
void drawGlyph (Graphics& g, const Path& glyph)
{
    // Shadow first, then the white fill over it, so only the soft edge of the shadow stays
    // visible.
    DropShadow (Colour (0x70000000), 2, {0, 1}).drawForPath (g, glyph);
    g.setColour (glyphColour);
    g.fillPath (glyph);
}

// Turns a centre line into a filled outline with rounded ends, so that drawGlyph, which only
// fills, can draw it.
Path stroked (const Path& centreLine, float thickness)
{
    Path result;
    PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (result, centreLine);
    return result;
}

// Two 7-px bars, each 24 px long, both centred on (24, 23). The vertical bar spans x 20.5–27.5 and
// the horizontal bar spans y 19.5–26.5.
Path plusGlyph()
{
    Path p;
    p.addRoundedRectangle (20.5f, 11.0f, 7.0f, 24.0f, 2.0f);
    p.addRoundedRectangle (12.0f, 19.5f, 24.0f, 7.0f, 2.0f);
    // With non-zero winding, the square where the bars overlap is filled instead of being cut out
    // as a hole.
    p.setUsingNonZeroWinding (true);
    return p;
}

// An arc of a circle round (cx, cy) from one angle to the other (radians, clockwise from
// straight up) with an arrow head at its end.
Path arrowArc (float cx, float cy, float radius, float fromAngle, float toAngle, float thickness, float headSize)
{
    Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    auto body = stroked (arc, thickness);

    const Point<float> centre (cx, cy);
    // outward is the unit vector from the centre to the arc's end. along is outward turned a
    // quarter turn, which is the direction in which the angle grows on screen.
    const auto end = centre.getPointOnCircumference (radius, toAngle);
    const auto outward = centre.getPointOnCircumference (1.0f, toAngle) - centre;
    const Point<float> along (-outward.y, outward.x); // the direction of travel, clockwise
    // Flips the head for arcs drawn with a falling angle, so that it points the way the arc runs.
    const float sign = toAngle >= fromAngle ? 1.0f : -1.0f;

    Path head;
    // The head's base crosses the arc radially, headSize to either side of the end, and its tip
    // lies 1.3 × headSize ahead. With a headSize of 6, the base is 12 px across and the tip is 7.8
    // px ahead.
    head.addTriangle (end + outward * headSize, end - outward * headSize, end + along * (sign * headSize * 1.3f));
    body.addPath (head);
    // Non-zero winding keeps the overlap of the head and the body filled.
    body.setUsingNonZeroWinding (true);
    return body;
}

using Painter = std::function<void (Graphics&)>;

void iconAdd (Graphics& g)
{
    drawBadge (g, green);
    drawGlyph (g, plusGlyph());
}

void iconClose (Graphics& g)
{
    drawBadge (g, red);
    auto cross = plusGlyph();
    // The plus turned 45° about its own centre (24, 23) becomes a cross.
    cross.applyTransform (AffineTransform::rotation (MathConstants<float>::pi / 4.0f, 24.0f, 23.0f));
    drawGlyph (g, cross);
}

void iconNext (Graphics& g)
{
    drawBadge (g, blue);
    Path p;
    p.addTriangle (14.0f, 13.0f, 14.0f, 33.0f, 29.0f, 23.0f);
    p.addRoundedRectangle (30.0f, 13.0f, 5.0f, 20.0f, 1.5f);
    drawGlyph (g, p);
}

void iconOk (Graphics& g)
{
    drawBadge (g, green);
    Path tick;
    tick.startNewSubPath (13.0f, 24.0f);
    tick.lineTo (20.5f, 31.5f);
    tick.lineTo (35.0f, 15.0f);
    drawGlyph (g, stroked (tick, 5.5f));
}

void iconPause (Graphics& g)
{
    drawBadge (g, blue);
    Path p;
    p.addRoundedRectangle (15.0f, 13.0f, 6.5f, 20.0f, 1.5f);
    p.addRoundedRectangle (26.5f, 13.0f, 6.5f, 20.0f, 1.5f);
    drawGlyph (g, p);
}

void iconPlay (Graphics& g)
{
    drawBadge (g, green);
    Path p;
    p.addTriangle (18.0f, 12.0f, 18.0f, 34.0f, 35.0f, 23.0f);
    // The stroked outline has rounded joins and gives the soft corners. The fill that follows uses
    // the white that drawGlyph left set, and it fills the outline's hollow middle.
    drawGlyph (g, stroked (p, 2.5f)); // rounds the corners
    g.fillPath (p);
}

void iconCopy (Graphics& g)
{
    drawBadge (g, slate);

    // Each sheet draws its own shadow, white page, dark edge and three text lines. The second
    // sheet, drawn later and offset by (8, 7), lies on top of the first.
    auto sheet = [&g] (float x, float y)
    {
        Path p;
        p.addRoundedRectangle (x, y, 15.0f, 19.0f, 1.5f);
        DropShadow (Colour (0x70000000), 2, {0, 1}).drawForPath (g, p);
        g.setColour (glyphColour);
        g.fillPath (p);
        g.setColour (slate.darker (0.6f));
        g.strokePath (p, PathStrokeType (1.2f));

        // The lines are 9 px long and 1.3 px thick, at y + 5, y + 9 and y + 13.
        for (int line = 0; line < 3; ++line)
            g.fillRect (x + 3.0f, y + 5.0f + (float)line * 4.0f, 9.0f, 1.3f);
    };

    sheet (12.0f, 10.0f);
    sheet (20.0f, 17.0f);
}

void iconEdit (Graphics& g)
{
    drawBadge (g, orange);

    // A pencil lying along the x axis, point to the right, then turned to point down-left.
    Path body;
    // The body runs from x = 0 to 20 and the point from 20 to 27, both centred on the x axis.
    body.addRoundedRectangle (0.0f, -3.5f, 20.0f, 7.0f, 1.0f);
    Path point;
    point.addTriangle (20.0f, -3.5f, 20.0f, 3.5f, 27.0f, 0.0f);
    // Turning by 0.75π points the tip down-left. Moving the butt to (34, 11) then puts the tip
    // near (14.9, 30.1).
    const auto place = AffineTransform::rotation (MathConstants<float>::pi * 0.75f).translated (34.0f, 11.0f);
    body.applyTransform (place);
    point.applyTransform (place);

    // The body and the point are drawn separately, so each gets its own shadow edge.
    drawGlyph (g, body);
    Path wholePoint (point);
    drawGlyph (g, wholePoint);

    Path lead;
    // The last 2.5 px of the point, placed with the same transform, so that the dark lead sits
    // exactly at the tip.
    lead.addTriangle (24.5f, -1.25f, 24.5f, 1.25f, 27.0f, 0.0f);
    lead.applyTransform (place);
    g.setColour (rimColour);
    g.fillPath (lead);
}

void iconFirst (Graphics& g)
{
    drawBadge (g, blue);
    Path p;
    p.addRoundedRectangle (13.0f, 13.0f, 5.0f, 20.0f, 1.5f);
    p.addTriangle (34.0f, 13.0f, 34.0f, 33.0f, 19.0f, 23.0f);
    drawGlyph (g, p);
}

void iconMidiGreen (Graphics& g)
{
    // A round five-pin socket in a green collar.
    const Rectangle<float> collar (3.0f, 2.0f, 42.0f, 42.0f);
    // The same disc, shadow and rim as drawBadge, but with its own green gradient.
    Path shadowShape;
    shadowShape.addEllipse (collar);
    DropShadow (Colour (0x60000000), 3, {0, 1}).drawForPath (g, shadowShape);

    g.setGradientFill (ColourGradient (Colour (0xff5fd35a), 0.0f, collar.getY(), Colour (0xff1f7a2a), 0.0f,
                                       collar.getBottom(), false));
    g.fillEllipse (collar);
    g.setColour (rimColour);
    g.drawEllipse (collar.reduced (0.75f), 1.5f);

    const Point<float> centre (24.0f, 23.0f);
    const float face = 14.5f;
    g.setColour (Colour (0xff20262b));
    // A dark face of radius 14.5 on the collar's centre, outlined in light green.
    g.fillEllipse (Rectangle<float> (face * 2.0f, face * 2.0f).withCentre (centre));
    g.setColour (Colour (0xff9fe39a));
    g.drawEllipse (Rectangle<float> (face * 2.0f, face * 2.0f).withCentre (centre), 1.2f);

    // The key notch at the bottom of the face.
    g.setColour (Colour (0xff9fe39a));
    // A 5 × 4 notch from y = 32.5 to 36.5, just inside the bottom of the face at 37.5.
    g.fillRoundedRectangle (centre.x - 2.5f, centre.y + face - 5.0f, 5.0f, 4.0f, 1.0f);

    for (int pin = 0; pin < 5; ++pin)
    {
        // The angles run from −0.5π to +0.5π in steps of 0.25π. This puts the five pins on a half
        // circle of radius 8.5, from the left, over the top, to the right.
        const float angle = MathConstants<float>::pi * (-0.5f + 0.25f * (float)pin);
        const auto at = centre.getPointOnCircumference (8.5f, angle);
        g.setColour (Colour (0xffd8f5d5));
        // Each pin is a light 4.6-px ring around a dark 2.4-px hole.
        g.fillEllipse (Rectangle<float> (4.6f, 4.6f).withCentre (at));
        g.setColour (Colour (0xff0b0d0f));
        g.fillEllipse (Rectangle<float> (2.4f, 2.4f).withCentre (at));
    }
}

void pictureLooping (Graphics& g)
{
    // An orange arrow running almost all the way round, with a dark rim for light panels.
    auto arrow = arrowArc (120.0f, 120.0f, 78.0f, MathConstants<float>::pi * 0.2f, MathConstants<float>::pi * 1.75f,
                           34.0f, 34.0f);
    // The arc runs clockwise from 0.2π to 1.75π, about 279°, around the centre of the 240-px
    // picture. The head reaches 78 + 34 = 112 px from the centre, which leaves room for the 8-px
    // shadow.
    DropShadow (Colour (0x70000000), 8, {0, 3}).drawForPath (g, arrow);
    // The rim is stroked under the fill, so only its outer half shows and the seam between
    // the arc and the head stays hidden.
    g.setColour (Colour (0xff5a2a08));
    g.strokePath (arrow, PathStrokeType (8.0f, PathStrokeType::curved));
    // A vertical gradient from y = 30 to 210, which spans the arrow's height.
    g.setGradientFill (ColourGradient (Colour (0xfff6a640), 0.0f, 30.0f, Colour (0xffd0661a), 0.0f, 210.0f, false));
    g.fillPath (arrow);
}

void drawEmblem (Graphics& g, Rectangle<float> area)
{
    const float corner = area.getWidth() * 0.2f;
    Path tile;
    tile.addRoundedRectangle (area, corner);
    // The shadow radius grows with the tile's size: a 240-px tile gets 10 + 1 = 11, and a 56-px
    // tile gets 2 + 1 = 3.
    DropShadow (Colour (0x70000000), juce::roundToInt (area.getWidth() * 0.04f) + 1, {0, 1}).drawForPath (g, tile);

    g.setGradientFill (
        ColourGradient (Colour (0xff56627a), 0.0f, area.getY(), Colour (0xff262d39), 0.0f, area.getBottom(), false));
    g.fillPath (tile);
    g.setColour (rimColour);
    // The rim is 1.5% of the width but never less than 1 px: 3.6 px on the 240-px tile and 1 px on
    // the 56-px tile.
    g.strokePath (tile, PathStrokeType (juce::jmax (1.0f, area.getWidth() * 0.015f)));

    // A running order: three song rows, the first one playing.
    const float unit = area.getWidth() / 16.0f;
    // Maps positions on a grid of 16 units across the tile to pixels. On the 240-px tile, a unit
    // is 15 px.
    const auto at = [&area, unit] (float x, float y)
    { return Point<float> (area.getX() + x * unit, area.getY() + y * unit); };

    Path play;
    play.addTriangle (at (3.0f, 3.6f), at (3.0f, 6.4f), at (5.6f, 5.0f));
    g.setColour (Colour (0xffe89a3c));
    g.fillPath (play);
    // The playing row, from y = 3.6 to 6.4 units, is all orange. The two rows below it get a white
    // dot in place of the triangle.
    g.fillRoundedRectangle (Rectangle<float> (at (6.5f, 4.2f), at (13.0f, 5.8f)), unit * 0.5f);

    g.setColour (Colour (0xffe8ecf2));
    for (float row : {8.0f, 11.0f})
    {
        g.fillEllipse (Rectangle<float> (at (3.5f, row + 0.2f), at (5.1f, row + 1.8f)));
        g.fillRoundedRectangle (Rectangle<float> (at (6.5f, row + 0.2f), at (13.0f, row + 1.8f)), unit * 0.5f);
    }
}

void pictureIcon (Graphics& g)
{
    // In the 256-px picture, the 240-px tile leaves 8 px at each side, 6 px above and 10 px below
    // for its shadow.
    drawEmblem (g, {8.0f, 6.0f, 240.0f, 240.0f});
}

void drawOutlinedText (Graphics& g, const String& text, const Font& font, float x, float baseline, Colour fill)
{
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);
    Path shape;
    // The text becomes a path, so it can be shadowed and rimmed in the same way as the glyphs.
    glyphs.createPath (shape);

    DropShadow (Colour (0x80000000), 2, {0, 1}).drawForPath (g, shape);
    g.setColour (rimColour);
    // The rim is stroked before the fill, so only its outer part shows around the letters.
    g.strokePath (shape, PathStrokeType (2.5f, PathStrokeType::curved, PathStrokeType::rounded));
    g.setColour (fill);
    g.fillPath (shape);
}

void pictureScreenLogo (Graphics& g)
{
    // A 56-px emblem at (4, 6) in the 70-px-high picture, with the two lines of text starting just
    // to its right.
    drawEmblem (g, {4.0f, 6.0f, 56.0f, 56.0f});
    drawOutlinedText (g, "Kestrune", Font ("Arial", 30.0f, Font::bold), 70.0f, 36.0f, Colour (0xffe89a3c));
    drawOutlinedText (g, "Setlist", Font ("Arial", 22.0f, Font::plain), 71.0f, 60.0f, Colour (0xfff2f4f7));
}

void iconRefresh (Graphics& g)
{
    drawBadge (g, teal);
    const float pi = MathConstants<float>::pi;
    // Two arcs of 0.6π each, half a turn apart, so that their heads chase each other round the
    // circle.
    auto p = arrowArc (24.0f, 23.0f, 10.5f, pi * 0.1f, pi * 0.7f, 4.0f, 6.0f);
    p.addPath (arrowArc (24.0f, 23.0f, 10.5f, pi * 1.1f, pi * 1.7f, 4.0f, 6.0f));
    p.setUsingNonZeroWinding (true);
    drawGlyph (g, p);
}

void iconStop (Graphics& g)
{
    drawBadge (g, red);
    Path p;
    p.addRoundedRectangle (15.0f, 14.0f, 18.0f, 18.0f, 2.0f);
    drawGlyph (g, p);
}

void iconZoom (Graphics& g)
{
    drawBadge (g, slate);
    Path lens;
    lens.addEllipse (12.0f, 11.0f, 17.0f, 17.0f);
    auto glyph = stroked (lens, 4.0f);

    Path handle;
    handle.startNewSubPath (27.0f, 26.0f);
    handle.lineTo (34.5f, 33.5f);
    glyph.addPath (stroked (handle, 6.0f));
    glyph.setUsingNonZeroWinding (true);
    drawGlyph (g, glyph);
}

void iconReload (Graphics& g)
{
    drawBadge (g, purple);
    const float pi = MathConstants<float>::pi;
    // A single arc of 1.5π, which leaves a quarter-turn gap at the top.
    drawGlyph (g, arrowArc (24.0f, 23.0f, 10.5f, pi * 0.25f, pi * 1.75f, 4.5f, 5.0f));
}

// resourceName names the table entry, fileName is used for both the PNG file and the entry, and
// paint draws into a picture of width × height.
struct Picture
{
    const char* resourceName;
    const char* fileName;
    int width;
    int height;
    Painter paint;
};

// The order here is the order of the imageN arrays and of the table's entries.
const Picture pictures[] = {
    {"add_48x_png", "add_48x.png", 48, 48, iconAdd},
    {"close_48x_png", "close_48x.png", 48, 48, iconClose},
    {"next_48_png", "next_48.png", 48, 48, iconNext},
    {"ok_48_png", "ok_48.png", 48, 48, iconOk},
    {"pause_48x_png", "pause_48x.png", 48, 48, iconPause},
    {"play_48x_png", "play_48x.png", 48, 48, iconPlay},
    {"copy_48x_png", "copy_48x.png", 48, 48, iconCopy},
    {"edit_48x_png", "edit_48x.png", 48, 48, iconEdit},
    {"first_48x_png", "first_48x.png", 48, 48, iconFirst},
    {"midigreen_png", "midi-green.png", 48, 48, iconMidiGreen},
    {"looping_png", "looping.png", 240, 240, pictureLooping},
    {"keicon_png", "ke-icon.png", 256, 256, pictureIcon},
    {"kescreenlogo_png", "ke-screenlogo.png", 276, 70, pictureScreenLogo},
    {"refresh_48_png", "refresh_48.png", 48, 48, iconRefresh},
    {"stop_48_png", "stop_48.png", 48, 48, iconStop},
    {"zoom_48_png", "zoom_48.png", 48, 48, iconZoom},
    {"reload_48x_png", "reload_48x.png", 48, 48, iconReload},
};

MemoryBlock encode (const Picture& picture)
{
    // A transparent ARGB picture. The Graphics is scoped so that drawing has finished before the
    // image is encoded.
    Image image (Image::ARGB, picture.width, picture.height, true);
    {
        Graphics g (image);
        picture.paint (g);
    }

    MemoryOutputStream png;
    PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock();
}

// Writes the bytes in decimal, 16 to a line, each followed by a comma, with each line opening on a
// newline. An empty block gives an empty string.
String byteTable (const MemoryBlock& bytes)
{
    String text;
    const auto* data = static_cast<const uint8*> (bytes.getData());

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        text << (i % 16 == 0 ? "\n    " : " ") << (int)data[i] << ",";
    }

    return text;
}
} // namespace

int main (int argc, char** argv)
{
    // Exits with 2 for wrong usage and with 1 when a file cannot be written.
    if (argc != 2)
    {
        std::cerr << "usage: ke_image_generator <output folder>\n";
        return 2;
    }

    // Set up before any drawing, since the screen logo draws text with fonts.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    // A relative folder is taken from the current directory.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto pngFolder = out.getChildFile ("images");
    pngFolder.createDirectory();

    juce::String table;
    table << "// Generated by ke_image_generator: the drawn images as PNG bytes.\n"
          << "#include \"look/ImageTable.h\"\n\nnamespace\n{\n";

    juce::String entries;
    int index = 0;

    for (const auto& picture : pictures)
    {
        const auto png = encode (picture);

        // The first PNG that cannot be written stops the run before ImageTable.cpp is written, so
        // that file is left as it was.
        if (!pngFolder.getChildFile (picture.fileName).replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "cannot write " << picture.fileName << "\n";
            return 1;
        }

        table << "const unsigned char image" << index << "[] = {" << byteTable (png) << "\n};\n\n";
        // Each entry points at the imageN array written just above it, with the PNG's byte count
        // as its size.
        entries << "    { \"" << picture.resourceName << "\", \"" << picture.fileName << "\", image" << index << ", "
                << (int)png.getSize() << " },\n";
        ++index;
    }

    // numEntries equals the number of pictures encoded, because index was counted once per
    // picture.
    table << "} // namespace\n\nconst ImageTable::Entry ImageTable::entries[] = {\n"
          << entries << "};\n\nconst int ImageTable::numEntries = " << index << ";\n";

    const auto tableFile = out.getChildFile ("ImageTable.cpp");

    if (!tableFile.replaceWithText (table))
    {
        std::cerr << "cannot write ImageTable.cpp\n";
        return 1;
    }

    return 0;
}

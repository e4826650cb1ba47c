#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A frame of a dense light show draws the same few small things thousands of times (cue
// markers, object boxes and their outlines, the labels of a few dozen presets), each only
// at another place. Building and scanning their paths and glyph layouts again for every one
// costs most of the frame, so each is rendered once into a small image and that image is
// stamped wherever it stands. The stamped pixels are those of drawing it there, up to the
// rounding of anti-aliased edge pixels. Stamping needs whole-pixel places in an unscaled
// context; anywhere else the shape is drawn directly. Message thread only.
namespace TimelineStamps
{
// What a stamp shows, up to where: the caller's kind of shape, its sizes and its colours.
// Kinds in use: 0 cue marker, 100 and 101 the lines of a selected cue, 200 the line of a
// selected memo, 1000 and 1001 filled and outlined boxes.
struct Shape
{
    int kind = 0;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    juce::uint32 colour = 0;
    juce::uint32 otherColour = 0;

    bool operator== (const Shape& other) const;
};

// Draws the shape with its origin at (x, y): `render` draws it with its origin at the given
// point, either into the stamp's image, once, or, where stamping would change the picture or
// the shape is larger than a stamp may be, straight into the context. `bounds` holds every
// pixel that `render` touches around the origin; a shape whose bounds miss the clip is not
// drawn at all.
bool drawIfStamped (juce::Graphics&, const Shape&, float x, float y);
void drawNew (juce::Graphics&, const Shape&, juce::Rectangle<int> bounds, float x, float y,
              const std::function<void (juce::Graphics&, float originX, float originY)>& render);
bool meetsClip (juce::Graphics&, juce::Rectangle<int> bounds, float x, float y);

template <typename Render>
void draw (juce::Graphics& g, const Shape& shape, juce::Rectangle<int> bounds, float x, float y, Render&& render)
{
    if (meetsClip (g, bounds, x, y) && !drawIfStamped (g, shape, x, y))
        drawNew (g, shape, bounds, x, y, render);
}

// The widest and highest stamp. Anything larger (a cue or memo spanning minutes of a window
// zoomed to seconds) is drawn directly, and only the part of it near the clip: the renderer
// cannot take coordinates far outside its image, and an image that large would not fit in
// memory.
constexpr int maxStampSide = 4096;

// The clip, widened by `margin` on every side: a shape cut back to it looks the same inside
// the clip, as long as the margin holds its ends' round corners, outlines and points.
juce::Rectangle<float> clipWithMargin (juce::Graphics&, float margin);

// Whole pixels of a text area's width, at most far wider than any label: the box of a long
// object zoomed in may be wider than an int.
int textAreaWidth (float width);

// A filled rounded rectangle (x, y, width, height), or its outline when lineThickness > 0,
// whatever its size: only its part near the clip is drawn.
void roundedBox (juce::Graphics&, juce::Rectangle<float> box, float cornerSize, float lineThickness, juce::Colour);

// Graphics::drawFittedText in the colour and font.
void fittedText (juce::Graphics&, const juce::String& text, juce::Colour, const juce::Font&, int x, int y, int width,
                 int height, juce::Justification, int maximumLines, float minimumHorizontalScale);
} // namespace TimelineStamps

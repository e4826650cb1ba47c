/*
 * Draws small repeated timeline pieces, shapes and fitted text, by rendering each distinct one
 * once into an image and stamping that image afterwards. A Shape or a TextKey holds what changes
 * the pixels and keys its own static cache; stampFor renders on a miss into an image sized by the
 * caller's bounds. Stamping happens only at whole-pixel positions on an unscaled context. Anything
 * else is painted directly by the caller's render function, so both paths must paint the same
 * thing.
 */
#include "TimelineStamps.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace TimelineStamps
{
bool Shape::operator== (const Shape& other) const
{
    // Floats are compared exactly, so a stamp is reused only at the very same size, corner and
    // thickness.
    return kind == other.kind && a == other.a && b == other.b && c == other.c && colour == other.colour &&
           otherColour == other.otherColour;
}
} // namespace TimelineStamps

namespace
{
using TimelineStamps::Shape;

juce::uint64 mixBits (juce::uint64 hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // XORs each byte into the hash, then multiplies by a fixed constant, so the order of the bytes
    // matters.
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

struct ShapeHash
{
    size_t operator() (const Shape& shape) const
    {
        auto hash = 14695981039346656037ull;
        hash = mixBits (hash, &shape.kind, sizeof (shape.kind));
        hash = mixBits (hash, &shape.a, sizeof (shape.a));
        hash = mixBits (hash, &shape.b, sizeof (shape.b));
        hash = mixBits (hash, &shape.c, sizeof (shape.c));
        hash = mixBits (hash, &shape.colour, sizeof (shape.colour));
        hash = mixBits (hash, &shape.otherColour, sizeof (shape.otherColour));
        return (size_t)hash;
    }
};

// The image, and where the origin of what it shows lies in it.
struct Stamp
{
    juce::Image image;
    // This is where the drawing origin lies inside the image: the negated top-left of the bounds.
    // Bounds from -8,-8 put it at 8,8.
    int originX = 0;
    int originY = 0;
};

// A few dozen sizes, colours and labels occur at one zoom; the bound only keeps a long
// session of zooming from collecting images without end.
constexpr size_t maxStamps = 2048;

template <typename Key, typename Hash>
Stamp& stampFor (std::unordered_map<Key, Stamp, Hash>& cache, const Key& key, juce::Rectangle<int> bounds,
                 const std::function<void (juce::Graphics&, float, float)>& render)
{
    auto found = cache.find (key);
    if (found != cache.end())
        return found->second;

    // A full cache drops every stamp, not just one, before the new stamp is added.
    if (cache.size() >= maxStamps)
        cache.clear();

    Stamp stamp;
    stamp.originX = -bounds.getX();
    stamp.originY = -bounds.getY();
    // Empty bounds store a stamp with no image, which stampAt then skips, so nothing is drawn for
    // that key.
    if (!bounds.isEmpty())
    {
        stamp.image = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true,
                                   juce::SoftwareImageType());
        juce::Graphics g (stamp.image);
        render (g, (float)stamp.originX, (float)stamp.originY);
    }
    return cache.emplace (key, std::move (stamp)).first->second;
}

bool isWholePixel (float v)
{
    // The value must be an integer below a million in size; the bound keeps the later int cast in
    // range.
    return std::abs (v) < 1.0e6f && v == std::floor (v);
}

bool canStamp (juce::Graphics& g, float x, float y)
{
    // At any other scale the image's pixels would be resampled, so stamping is limited to a
    // physical scale of exactly 1.
    return isWholePixel (x) && isWholePixel (y) && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

void stampAt (juce::Graphics& g, const Stamp& stamp, int x, int y)
{
    if (stamp.image.isNull())
        return;

    // The image carries the colours; an opaque brush stamps it unchanged.
    g.setColour (juce::Colours::black);
    // Subtracting the origin puts the shape's origin at x,y. Origin 8,8 stamped at 100,50 places
    // the image's corner at 92,42.
    g.drawImageAt (stamp.image, x - stamp.originX, y - stamp.originY);
}

enum ShapeKind
{
    // These kinds differ from the cue marker's 0 because all shapes share one cache, and the
    // fields a, b and c mean different things for each kind.
    filledRoundedBox = 1000,
    outlinedRoundedBox = 1001
};

struct TextKey
{
    juce::String text;
    juce::String typefaceName;
    float height;
    float horizontalScale;
    int styleFlags;
    int width;
    int height2;
    int justification;
    int maximumLines;
    float minimumHorizontalScale;
    juce::uint32 colour;
    // Holds the parity of the target row, since the image's bounds depend on it in fittedText.
    int oddRow;

    bool operator== (const TextKey& o) const
    {
        return text == o.text && typefaceName == o.typefaceName && height == o.height &&
               horizontalScale == o.horizontalScale && styleFlags == o.styleFlags && width == o.width &&
               height2 == o.height2 && justification == o.justification && maximumLines == o.maximumLines &&
               minimumHorizontalScale == o.minimumHorizontalScale && colour == o.colour && oddRow == o.oddRow;
    }
};

struct TextKeyHash
{
    // Only the text and the numeric size and colour fields are hashed. Keys that differ elsewhere
    // just collide and are told apart by ==.
    size_t operator() (const TextKey& key) const
    {
        auto hash = (juce::uint64)key.text.hashCode64();
        hash = mixBits (hash, &key.height, sizeof (key.height));
        hash = mixBits (hash, &key.width, sizeof (key.width));
        hash = mixBits (hash, &key.height2, sizeof (key.height2));
        hash = mixBits (hash, &key.maximumLines, sizeof (key.maximumLines));
        hash = mixBits (hash, &key.colour, sizeof (key.colour));
        return (size_t)hash;
    }
};
} // namespace

namespace TimelineStamps
{
void draw (juce::Graphics& g, const Shape& shape, juce::Rectangle<int> bounds, float x, float y,
           const std::function<void (juce::Graphics&, float, float)>& render)
{
    // With nothing to paint, neither the cache nor the render function is touched.
    if (g.isClipEmpty())
        return;

    if (!canStamp (g, x, y))
    {
        render (g, x, y);
        return;
    }

    // One cache serves every caller of draw for the life of the program. Cue markers and rounded
    // boxes are kept apart only by their kind.
    static std::unordered_map<Shape, Stamp, ShapeHash> cache;
    // The casts are exact, since canStamp has just checked that x and y are whole.
    stampAt (g, stampFor (cache, shape, bounds, render), (int)x, (int)y);
}

void roundedBox (juce::Graphics& g, juce::Rectangle<float> box, float cornerSize, float lineThickness,
                 juce::Colour colour)
{
    // The thickness is kept in 1/256 px steps, so 1.5 becomes 384. Position is left out of the
    // key, so one image serves every box of that size.
    const Shape shape {lineThickness > 0.0f ? outlinedRoundedBox : filledRoundedBox, box.getWidth(), box.getHeight(),
                       cornerSize, colour.getARGB(), (juce::uint32)juce::roundToInt (lineThickness * 256.0f)};
    // Leaves room for the line outside the box and for antialiasing. A 40 by 20 box with a 1 px
    // line spans -3,-3 to 43,23, with the origin at 3,3.
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, box.getWidth(), box.getHeight())
                            .expanded (lineThickness + 2.0f)
                            .getSmallestIntegerContainer();
    draw (g, shape, bounds, box.getX(), box.getY(),
          [box, cornerSize, lineThickness, colour] (juce::Graphics& target, float x, float y)
          {
              target.setColour (colour);
              // The box is moved to wherever the stamp or the direct draw asks, not kept at its
              // own position.
              const auto placed = box.withPosition (x, y);
              if (lineThickness > 0.0f)
                  target.drawRoundedRectangle (placed, cornerSize, lineThickness);
              else
                  target.fillRoundedRectangle (placed, cornerSize);
          });
}

void fittedText (juce::Graphics& g, const juce::String& text, juce::Colour colour, const juce::Font& font, int x,
                 int y, int width, int height, juce::Justification justification, int maximumLines,
                 float minimumHorizontalScale)
{
    const juce::Rectangle<int> area (x, y, width, height);
    if (text.isEmpty() || area.isEmpty() || !g.clipRegionIntersects (area))
        return;

    if (!canStamp (g, (float)x, (float)y))
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
        return;
    }

    // The font, box size, layout settings, colour and row parity make up the key; x and the
    // absolute row do not. So the same label reuses its image at any column and at any row of the
    // same parity.
    const TextKey key {text,
                       font.getTypefaceName(),
                       font.getHeight(),
                       font.getHorizontalScale(),
                       font.getStyleFlags(),
                       width,
                       height,
                       justification.getFlags(),
                       maximumLines,
                       minimumHorizontalScale,
                       colour.getARGB(),
                       y & 1};

    static std::unordered_map<TextKey, Stamp, TextKeyHash> cache;
    auto found = cache.find (key);
    if (found == cache.end())
    {
        juce::GlyphArrangement glyphs;
        // The text is laid out at 0,0 in a box of the target size, so the image's origin is the
        // text box's top-left corner.
        glyphs.addFittedText (font, text, 0.0f, 0.0f, (float)width, (float)height, justification, maximumLines,
                              minimumHorizontalScale);
        // The outlines, not the font's ascent and descent, bound what the glyphs touch.
        juce::Path outlines;
        glyphs.createPath (outlines);
        auto bounds = outlines.getBounds().getSmallestIntegerContainer().expanded (2);
        // A baseline half-way between rows is rounded to the even row, so the image's
        // origin row has the parity of the place it is stamped at.
        if (((bounds.getY() + y) & 1) != 0)
            bounds.setTop (bounds.getY() - 1);
        // glyphs is used only while stampFor runs the render, so the lambda may capture it by
        // reference.
        auto& stamp = stampFor (cache, key, bounds,
                                [&glyphs, colour] (juce::Graphics& target, float originX, float originY)
                                {
                                    target.setColour (colour);
                                    glyphs.draw (target, juce::AffineTransform::translation (originX, originY));
                                });
        stampAt (g, stamp, x, y);
    }
    else
    {
        stampAt (g, found->second, x, y);
    }
}
} // namespace TimelineStamps

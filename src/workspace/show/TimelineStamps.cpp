/*
 * Renders each distinct shape or text layout once into a software image, cuts it into solid
 * rectangles and image pieces, and keeps it in one of two caches held by a singleton that is
 * deleted at shutdown. The template draw in the header first skips shapes that miss the clip.
 * drawIfStamped then stamps a shape that is already cached, and drawNew renders, compiles and
 * caches one that is not. Texts go through fittedText, which keeps its own cache keyed by every
 * layout argument. Either cache is emptied whole once it passes its count or byte bound, and a
 * place that is not a whole pixel, or a scaled context, bypasses the stamps.
 */
#include "workspace/show/TimelineStamps.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace TimelineStamps
{
// Two shapes share one stamp only when the kind, all three sizes and both colours compare equal;
// the floats are compared by value.
bool Shape::operator== (const Shape& other) const
{
    return kind == other.kind && a == other.a && b == other.b && c == other.c && colour == other.colour &&
           otherColour == other.otherColour;
}
} // namespace TimelineStamps

namespace
{
using TimelineStamps::Shape;

// Folds the bytes of a value into the hash one at a time, xor then multiply, so the result depends
// on every byte and on their order.
juce::uint64 mixBits (juce::uint64 hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

struct ShapeHash
{
    // Hashes the raw bytes of every field that operator== compares, in a fixed order and from a
    // fixed seed.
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

// A rendered shape, cut into the parts that are cheapest to draw: the pixels of its one
// colour at full coverage, where they fill whole runs of identical columns, are filled as
// rectangles; the rest is kept in images. `originX` and `originY` are where the shape's
// origin lies relative to the pieces' coordinates.
struct Stamp
{
    struct Piece
    {
        juce::Image image;
        int x = 0;
        int y = 0;
    };

    std::vector<Piece> pieces;
    std::vector<juce::Rectangle<int>> solidRects;
    juce::Colour solidColour;
    int originX = 0;
    int originY = 0;
    bool drawDirectly = false;
};

// Reads the pixel as one 32-bit premultiplied ARGB value in native order; a fully transparent
// pixel reads 0, which compile treats as untouched.
juce::uint32 pixelAt (const juce::Image::BitmapData& data, int x, int y)
{
    return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
}

// Copies the area pixel by pixel into a new cleared software image of its size, so the piece holds
// its own pixels apart from the rendered image.
juce::Image copyOf (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Image piece (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (piece, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            *reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (x, y)) =
                *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (area.getX() + x, area.getY() + y));
    return piece;
}

// Cuts the rendered image (whose origin is at originX, originY) into pieces: only the
// pixels it touches, and the widest run of columns that are all alike and hold nothing but
// `solid` (the shape's colour at full coverage) and untouched pixels, which become rectangles.
Stamp compile (const juce::Image& image, int originX, int originY, juce::Colour solid, bool mayUseRects)
{
    Stamp stamp;
    stamp.originX = originX;
    stamp.originY = originY;
    stamp.solidColour = solid;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int width = image.getWidth();
    const int height = image.getHeight();

    // The bounds of the non-zero pixels start inverted; when no pixel is found, right stays -1 and
    // the stamp is left empty, so stamping it draws nothing.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixelAt (data, x, y) != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < 0)
        return stamp;

    const juce::Rectangle<int> used (left, top, right - left + 1, bottom - top + 1);
    const auto solidPixel = solid.getPixelARGB().getNativeARGB();

    // A column is plain when each of its pixels in the used rows is either untouched or exactly
    // the solid colour; a single anti-aliased edge pixel disqualifies it.
    const auto columnIsPlain = [&] (int x)
    {
        for (int y = used.getY(); y < used.getBottom(); ++y)
        {
            const auto p = pixelAt (data, x, y);
            if (p != 0 && p != solidPixel)
                return false;
        }
        return true;
    };
    const auto columnsAlike = [&] (int a, int b)
    {
        for (int y = used.getY(); y < used.getBottom(); ++y)
            if (pixelAt (data, a, y) != pixelAt (data, b, y))
                return false;
        return true;
    };

    int runStart = 0, runEnd = 0; // the widest run of plain, alike columns: [runStart, runEnd)
    if (mayUseRects)
        for (int x = used.getX(); x < used.getRight();)
        {
            if (!columnIsPlain (x))
            {
                ++x;
                continue;
            }
            int end = x + 1;
            // Later columns join the run while they equal column x pixel for pixel, which makes
            // them plain as well; the scan then resumes after the run, so each column belongs to
            // at most one run.
            while (end < used.getRight() && columnsAlike (x, end))
                ++end;
            if (end - x > runEnd - runStart)
            {
                runStart = x;
                runEnd = end;
            }
            x = end;
        }

    // A run under four columns is not split out: the whole used area becomes one image. For
    // example, a diamond marker whose columns all differ yields runs of width 1 and stays a single
    // piece.
    if (runEnd - runStart < 4)
    {
        stamp.pieces.push_back ({copyOf (image, used), used.getX(), used.getY()});
        return stamp;
    }

    // Each vertical stretch of non-zero pixels in the run's first column becomes one rectangle as
    // wide as the run; because every column of the run is alike and plain, those pixels are
    // exactly the solid colour. A run from x 3 to 43 with rows 2 to 21 filled gives (3, 2, 40,
    // 20).
    for (int y = used.getY(); y < used.getBottom();)
    {
        if (pixelAt (data, runStart, y) == 0)
        {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < used.getBottom() && pixelAt (data, runStart, end) != 0)
            ++end;
        stamp.solidRects.push_back ({runStart, y, runEnd - runStart, end - y});
        y = end;
    }
    // The columns to the left and right of the run keep their edge pixels as images, each covering
    // the used rows only.
    if (runStart > used.getX())
    {
        const auto part = used.withRight (runStart);
        stamp.pieces.push_back ({copyOf (image, part), part.getX(), part.getY()});
    }
    if (runEnd < used.getRight())
    {
        const auto part = used.withLeft (runEnd);
        stamp.pieces.push_back ({copyOf (image, part), part.getX(), part.getY()});
    }
    return stamp;
}

// A few dozen sizes, colours and labels occur at one zoom; the bound only keeps a long
// session of zooming from collecting images without end.
constexpr size_t maxStamps = 2048;
constexpr size_t maxStampBytes = 16 * 1024 * 1024;

// Estimates a stamp's memory as its struct plus four bytes per image pixel; the rectangles are not
// counted.
size_t bytesOf (const Stamp& stamp)
{
    size_t bytes = sizeof (Stamp);
    for (const auto& piece : stamp.pieces)
        bytes += (size_t)(piece.image.getWidth() * piece.image.getHeight() * 4);
    return bytes;
}

// Returns the cached stamp for the key or renders a new one. Before an insert, reaching either
// bound empties the whole cache instead of evicting single entries, which also invalidates every
// reference into it. render gets the origin at (-bounds.x, -bounds.y), so the top left of bounds
// lands at image (0, 0): bounds (-3, -3, 56, 26) put the origin at (3, 3). Empty bounds cache an
// empty stamp.
template <typename Key, typename Hash>
Stamp& stampFor (std::unordered_map<Key, Stamp, Hash>& cache, size_t& cacheBytes, const Key& key,
                 juce::Rectangle<int> bounds, juce::Colour solid, bool mayUseRects,
                 const std::function<void (juce::Graphics&, float, float)>& render)
{
    auto found = cache.find (key);
    if (found != cache.end())
        return found->second;

    if (cache.size() >= maxStamps || cacheBytes >= maxStampBytes)
    {
        cache.clear();
        cacheBytes = 0;
    }

    Stamp stamp;
    if (!bounds.isEmpty())
    {
        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            render (g, (float)-bounds.getX(), (float)-bounds.getY());
        }
        stamp = compile (image, -bounds.getX(), -bounds.getY(), solid, mayUseRects);
    }
    cacheBytes += bytesOf (stamp);
    return cache.emplace (key, std::move (stamp)).first->second;
}

// Accepts only integral values under a million in magnitude, so the int casts in stampAt are exact
// and cannot overflow; NaN fails both tests.
bool isWholePixel (float v)
{
    return std::abs (v) < 1.0e6f && v == std::floor (v);
}

// A stamp matches direct drawing only at whole-pixel places in a context whose physical scale is
// exactly 1; anywhere else the caller draws directly.
bool canStamp (juce::Graphics& g, float x, float y)
{
    return isWholePixel (x) && isWholePixel (y) && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

// Puts the shape's origin at (x, y) by shifting the compiled rectangles and pieces by x - originX
// and y - originY.
void stampAt (juce::Graphics& g, const Stamp& stamp, int x, int y)
{
    const int left = x - stamp.originX;
    const int top = y - stamp.originY;
    if (!stamp.solidRects.empty())
    {
        g.setColour (stamp.solidColour);
        for (const auto& rect : stamp.solidRects)
            g.fillRect (rect.translated (left, top));
    }

    // The images carry the colours; an opaque brush stamps them unchanged.
    g.setColour (juce::Colours::black);
    for (const auto& piece : stamp.pieces)
        g.drawImageAt (piece.image, left + piece.x, top + piece.y);
}

enum ShapeKind
{
    filledRoundedBox = 1000,
    outlinedRoundedBox = 1001
};

// The key of a text stamp holds the text, every font property that shapes the glyphs, the area
// size (height2 is its height), the layout arguments and the colour. The position is not part of
// it, so a label repeated on many objects is one stamp.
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

    bool operator== (const TextKey& o) const
    {
        return text == o.text && typefaceName == o.typefaceName && height == o.height &&
               horizontalScale == o.horizontalScale && styleFlags == o.styleFlags && width == o.width &&
               height2 == o.height2 && justification == o.justification && maximumLines == o.maximumLines &&
               minimumHorizontalScale == o.minimumHorizontalScale && colour == o.colour;
    }
};

struct TextKeyHash
{
    // Hashes only the text and a few integer fields. Keys that differ elsewhere collide and are
    // told apart by operator==, and equal keys always hash alike because every hashed field is
    // compared.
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
// The images live until the framework shuts down, not until the process's static
// destructors run after it.
class StampCaches final : public juce::DeletedAtShutdown
{
public:
    // Clears the singleton pointer while the object is deleted, so a later getInstance does not
    // return the destroyed cache.
    ~StampCaches() override { clearSingletonInstance(); }

    std::unordered_map<Shape, Stamp, ShapeHash> shapes;
    size_t shapeBytes = 0;
    std::unordered_map<TextKey, Stamp, TextKeyHash> texts;
    size_t textBytes = 0;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (StampCaches)
};

JUCE_IMPLEMENT_SINGLETON (StampCaches)
} // namespace

namespace TimelineStamps
{
// Only looks up shapes that are already cached and never creates one. An empty clip counts as
// drawn, so draw skips drawNew. False means the caller must fall back to drawNew, either because
// the place cannot be stamped or because the shape is not cached yet.
bool drawIfStamped (juce::Graphics& g, const Shape& shape, float x, float y)
{
    if (g.isClipEmpty())
        return true;
    if (!canStamp (g, x, y))
        return false;

    auto& shapes = StampCaches::getInstance()->shapes;
    const auto found = shapes.find (shape);
    if (found == shapes.end())
        return false;

    stampAt (g, found->second, (int)x, (int)y);
    return true;
}

// A non-finite position never meets the clip, so such a shape is skipped. The comparisons are
// strict, so bounds that only touch a clip edge do not count.
bool meetsClip (juce::Graphics& g, juce::Rectangle<int> bounds, float x, float y)
{
    if (!std::isfinite (x) || !std::isfinite (y))
        return false;
    const auto clip = g.getClipBounds().toFloat();
    return x + (float)bounds.getX() < clip.getRight() && clip.getX() < x + (float)bounds.getRight() &&
           y + (float)bounds.getY() < clip.getBottom() && clip.getY() < y + (float)bounds.getBottom();
}

juce::Rectangle<float> clipWithMargin (juce::Graphics& g, float margin)
{
    return g.getClipBounds().toFloat().expanded (margin);
}

// NaN, zero and negative widths give 0, and anything above 2^20 is cut to 2^20 before the cast, so
// the result always fits in an int.
int textAreaWidth (float width)
{
    constexpr float widest = 1 << 20;
    return width > 0.0f ? (int)std::min (width, widest) : 0;
}

// Shapes that cannot be stamped at this place, or whose bounds exceed maxStampSide in either
// direction, are rendered straight into the context on every call. Otherwise the stamp is built
// and cached, with the shape's colour as its solid colour, and then stamped.
void drawNew (juce::Graphics& g, const Shape& shape, juce::Rectangle<int> bounds, float x, float y,
              const std::function<void (juce::Graphics&, float, float)>& render)
{
    if (g.isClipEmpty())
        return;

    if (!canStamp (g, x, y) || bounds.getWidth() > maxStampSide || bounds.getHeight() > maxStampSide)
    {
        render (g, x, y);
        return;
    }

    auto* caches = StampCaches::getInstance();
    stampAt (g, stampFor (caches->shapes, caches->shapeBytes, shape, bounds, juce::Colour (shape.colour), true, render),
             (int)x, (int)y);
}

void roundedBox (juce::Graphics& g, juce::Rectangle<float> box, float cornerSize, float lineThickness,
                 juce::Colour colour)
{
    if (g.isClipEmpty() || !box.isFinite())
        return;

    // Beyond this margin around the clip neither the cut sides' outline nor their rounded
    // corners can reach a pixel of it.
    const float margin = cornerSize + lineThickness + 2.0f;
    // A box that would not fit in a stamp once the margin is added is cut back to the clip widened
    // by the margin and drawn directly. A negative width or height, or no overlap with that area,
    // draws nothing.
    const float largest = (float)maxStampSide - 2.0f * margin;
    if (std::abs (box.getWidth()) > largest || std::abs (box.getHeight()) > largest)
    {
        const auto area = clipWithMargin (g, margin);
        const auto shown = juce::Rectangle<float>::leftTopRightBottom (
            std::max (box.getX(), area.getX()), std::max (box.getY(), area.getY()),
            std::min (box.getRight(), area.getRight()), std::min (box.getBottom(), area.getBottom()));
        if (box.getWidth() < 0.0f || box.getHeight() < 0.0f || shown.getWidth() < 0.0f || shown.getHeight() < 0.0f)
            return;

        g.setColour (colour);
        if (lineThickness > 0.0f)
            g.drawRoundedRectangle (shown, cornerSize, lineThickness);
        else
            g.fillRoundedRectangle (shown, cornerSize);
        return;
    }

    // The key holds the box's size but not its place, so equal boxes anywhere share one stamp. The
    // thickness is kept in otherColour in steps of 1/256 pixel, so 1.5 becomes 384.
    const Shape shape{lineThickness > 0.0f ? outlinedRoundedBox : filledRoundedBox,
                      box.getWidth(),
                      box.getHeight(),
                      cornerSize,
                      colour.getARGB(),
                      (juce::uint32)juce::roundToInt (lineThickness * 256.0f)};
    // The bounds add the line thickness plus two pixels of anti-aliasing on every side: a 50 by 20
    // box with thickness 1 gives (-3, -3, 56, 26).
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, box.getWidth(), box.getHeight())
                            .expanded (lineThickness + 2.0f)
                            .getSmallestIntegerContainer();
    draw (g, shape, bounds, box.getX(), box.getY(),
          [box, cornerSize, lineThickness, colour] (juce::Graphics& target, float x, float y)
          {
              target.setColour (colour);
              const auto placed = box.withPosition (x, y);
              if (lineThickness > 0.0f)
                  target.drawRoundedRectangle (placed, cornerSize, lineThickness);
              else
                  target.fillRoundedRectangle (placed, cornerSize);
          });
}

void fittedText (juce::Graphics& g, const juce::String& text, juce::Colour colour, const juce::Font& font, int x, int y,
                 int width, int height, juce::Justification justification, int maximumLines,
                 float minimumHorizontalScale)
{
    const juce::Rectangle<int> area (x, y, width, height);
    // Empty text, an empty area or an area outside the clip draws nothing.
    if (text.isEmpty() || area.isEmpty() || !g.clipRegionIntersects (area))
        return;

    // x and y are already whole, so here only a scaled context falls back to direct drawing.
    if (!canStamp (g, (float)x, (float)y))
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
        return;
    }

    const TextKey key{
        text,   font.getTypefaceName(),   font.getHeight(), font.getHorizontalScale(), font.getStyleFlags(), width,
        height, justification.getFlags(), maximumLines,     minimumHorizontalScale,    colour.getARGB()};

    auto* caches = StampCaches::getInstance();
    auto& cache = caches->texts;
    auto found = cache.find (key);
    if (found == cache.end())
    {
        // The layout is made once per key in an area at (0, 0), so the same glyphs serve every
        // position.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (font, text, 0.0f, 0.0f, (float)width, (float)height, justification, maximumLines,
                              minimumHorizontalScale);

        // A baseline exactly half-way between two rows is rounded to the even row of the
        // device, which a stamp cannot know: such a layout is drawn directly every time.
        bool halfRow = false;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto baseline = glyphs.getGlyph (i).getBaselineY();
            halfRow = halfRow || baseline - std::floor (baseline) == 0.5f;
        }

        // The outlines, not the font's ascent and descent, bound what the glyphs touch.
        juce::Path outlines;
        glyphs.createPath (outlines);
        // A half-row layout gets empty bounds and so a cached empty stamp flagged drawDirectly,
        // which spares laying it out again on later calls. Other layouts are bounded by their
        // outlines plus two pixels of anti-aliasing.
        const auto bounds =
            halfRow ? juce::Rectangle<int>() : outlines.getBounds().getSmallestIntegerContainer().expanded (2);
        // Texts are compiled without rectangles, so every text stamp is made of image pieces only.
        auto& stamp = stampFor (cache, caches->textBytes, key, bounds, colour, false,
                                [&glyphs, colour] (juce::Graphics& target, float originX, float originY)
                                {
                                    target.setColour (colour);
                                    glyphs.draw (target, juce::AffineTransform::translation (originX, originY));
                                });
        stamp.drawDirectly = halfRow;
        // The lookup is repeated because found still points at end(), and the code below needs the
        // new entry.
        found = cache.find (key);
    }

    if (found->second.drawDirectly)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
        return;
    }
    stampAt (g, found->second, x, y);
}
} // namespace TimelineStamps

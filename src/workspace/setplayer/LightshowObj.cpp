/*
 * Draws one song of the set player as a coloured box. The box shows the song's folder and name, an
 * auto-start icon and a loop icon, and a dashed play line while the song plays. It also toggles
 * those two options when its icon squares are hit. The song's fields come from SetSong, read from
 * SetSongStore by ids. The three icons live in one shared singleton, created by the constructor
 * before any paint. A 200 ms timer flips blink, which the loop icon uses to flash; the timer does
 * not repaint, so the flash shows only as other repaints come.
 */
#include "workspace/setplayer/LightshowObj.h"

#include "datastore/SetElementModel.h"
#include "engine/FilePlayerProcessor.h"
#include "look/BinaryData.h"
#include "look/Palette.h"
#include "settings/Settings.h"
#include "workspace/setplayer/SetSongStore.h"

namespace
{
// The three icons every song box shares. They go with the framework's other singletons at
// shut-down, before its leak check runs, rather than at the process's end.
class SongIcons final : public juce::DeletedAtShutdown
{
public:
    SongIcons()
    {
        // An image that is missing or cannot be read leaves its holder empty, and drawIcon then
        // draws the bare rounded square.
        loadIconImage ("next_48.png", autoStartOn);
        loadIconImage ("pause_48x.png", autoStartOff);
        loadIconImage ("refresh_48.png", loop);
    }
    ~SongIcons() override { clearSingletonInstance(); }

    std::unique_ptr<juce::Drawable> autoStartOn, autoStartOff, loop;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SongIcons)
};

JUCE_IMPLEMENT_SINGLETON (SongIcons)

constexpr int iconSize = 24;
constexpr int iconMargin = 4;
// 24 + 4 = 28 pixels.
constexpr int iconReach = iconSize + iconMargin; // from the box's edge to the icon's far side

// Colours 1 to 4 pick a shade around the accent hue; any other value, 0 included, gives the
// complement colour.
juce::Colour boxColourOf (int colour)
{
    switch (colour)
    {
        case 1:
            return accentHueMinus30;
        case 2:
            return accentHueMinus15;
        case 3:
            return accentHuePlus15;
        case 4:
            return accentHuePlus30;
        default:
            return complementColour;
    }
}

void drawIcon (juce::Graphics& g, const juce::Drawable* icon, int x, int y, float opacity)
{
    const auto square = juce::Rectangle<int> (x, y, iconSize, iconSize).toFloat();
    g.setColour (guiColour);
    g.fillRoundedRectangle (square, 4.0f);
    if (icon != nullptr)
        icon->drawWithin (g, square, juce::RectanglePlacement::centred, opacity);
}
} // namespace

void loadIconImage (const juce::String& name, std::unique_ptr<juce::Drawable>& holder)
{
    int size = 0;
    if (const char* data = getImageDataForFile (name, size); data != nullptr && size > 0)
        if (auto drawable = juce::Drawable::createFromImageData (data, (size_t)size))
            holder = std::move (drawable);
}

LightshowObj::LightshowObj (int setElementId, int lightShowId)
    : LightshowObj (SetSongStore::read (setElementId, lightShowId))
{
}

LightshowObj::LightshowObj (const SetSong& song) : SetSong (song)
{
    SongIcons::getInstance();
    fontHeight = arialFont (defaultFontSize).getHeight();
    // The box takes no clicks itself; a click reaches its options only through toggleOptionAt.
    setInterceptsMouseClicks (false, false);
    startTimer (200);
}

LightshowObj::~LightshowObj()
{
    stopTimer();
}

void LightshowObj::timerCallback()
{
    blink = !blink;
}

// The hit band matches the icon squares: for w = 200 and h = 60, y must be 32 to 55. Within it, x
// from 4 to 27 toggles auto-start and x from 172 to 195 toggles loop. Anything else returns false
// with no change. A hit writes 1 or 0 to the set element's column at once.
bool LightshowObj::toggleOptionAt (int x, int y, int w, int h)
{
    if (y < h - iconReach || y >= h - iconMargin)
        return false;

    const char* column = nullptr;
    bool value = false;
    if (x >= iconMargin && x <= iconReach - 1)
    {
        autoStart = !autoStart;
        column = "AutoStart";
        value = autoStart;
    }
    else if (x >= w - iconReach && x < w - iconMargin)
    {
        loop = !loop;
        column = "Loop";
        value = loop;
    }
    else
        return false;

    SetElementModel (setElementId).setInt (column, value ? 1 : 0);
    repaint();
    return true;
}

juce::Rectangle<int> LightshowObj::targetBounds() const
{
    // While the animator moves the box this is where it will end up, otherwise where it is now, so
    // a hit test lands on the box's final place.
    return juce::Desktop::getInstance().getAnimator().getComponentDestination (const_cast<LightshowObj*> (this));
}

bool LightshowObj::containsPoint (int px, int py) const
{
    const auto b = targetBounds();
    // The left edge is excluded while the right, top and bottom edges count: px equal to getX()
    // misses and px equal to getRight() hits.
    return b.getX() < px && px <= b.getRight() && b.getY() <= py && py <= b.getBottom();
}

void LightshowObj::paint (juce::Graphics& g)
{
    const int w = getWidth();
    // The bottom two pixels are left unpainted, as a gap under the box.
    const int h2 = getHeight() - 2;
    if (h2 < 1)
        return;

    // A song that cannot play is dark with its name in light red: red on the bright song
    // colours could not be read from the stage.
    const auto box = fileExists ? boxColourOf (colour) : juce::Colour (missingSongBoxColour);
    const auto area = juce::Rectangle<int> (0, 0, w, h2).toFloat();
    if (selected)
    {
        g.setColour (box);
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (textColour);
        g.drawRoundedRectangle (juce::Rectangle<int> (1, 1, w - 2, h2 - 2).toFloat(), 3.0f, 1.0f);
    }
    else
    {
        g.setColour (fileExists ? box.withAlpha (0.7f) : box);
        g.fillRoundedRectangle (area, 3.0f);
    }

    g.setColour (fileExists ? textColour : juce::Colour (missingSongTextColour));
    // Folder and name get a line each only when the box is taller than two lines of text plus 2
    // pixels. Otherwise the name alone is fitted into at most two lines of the small font.
    if (!gridMode && (float)h2 > 2.0f * fontHeight + 2.0f)
    {
        g.setFont (arialFont (defaultFontSize));
        g.drawText (folder, 8, 0, w - 16, h2 / 2 - 1, juce::Justification::centredBottom, true);
        g.drawText (displayName, 8, h2 / 2, w - 16, h2 / 2 + 1, juce::Justification::centredTop, true);
    }
    else
    {
        g.setFont (arialFont (smallFontSize));
        g.drawFittedText (displayName, 8, 0, w - 16, h2, juce::Justification::centred, 2);
    }

    if (!gridMode)
    {
        const auto* icons = SongIcons::getInstance();
        drawIcon (g, autoStart ? icons->autoStartOn.get() : icons->autoStartOff.get(), iconMargin, h2 - iconReach,
                  1.0f);

        // While this song plays with looping switched off from the remote, its loop icon flashes.
        const bool loopingOff = playing && !FilePlayerProcessor::isMainLooping();
        // A loop that is switched off is dimmed to 0.15. A loop that is on shows fully, unless
        // this song plays while the main player is not looping; then it alternates with blink.
        const bool lit = loop && (!loopingOff || blink);
        drawIcon (g, icons->loop.get(), w - iconReach, h2 - iconReach, lit ? 1.0f : 0.15f);
    }

    // A song whose length cannot be measured, or whose trims exceed it, has no play line.
    if (playing && length > 0.0)
    {
        // The fraction is clamped to 0 to 1: position 30 of a length of 120 with h2 = 58 puts the
        // line at y = 14.5.
        const float y = (float)(h2 * juce::jlimit (0.0, 1.0, position / length));
        const float dashes[] = {9.0f, 1.0f};
        g.setColour (juce::Colour (0xffffff00));
        g.drawDashedLine (juce::Line<float> (0.0f, y, (float)w, y), dashes, 2, 3.0f);
    }
}

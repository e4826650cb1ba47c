#pragma once

#include "workspace/setplayer/SetSequence.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A song whose audio file is missing: light red on a dark box, a contrast of about 8:1.
constexpr juce::uint32 missingSongBoxColour = 0xff3a1010;
constexpr juce::uint32 missingSongTextColour = 0xffff9e9e;

// One song of the loaded show as a box on the set timeline: its names, the auto-start and loop
// icons, its colour and, while it plays, the play line. The box takes no clicks: the set
// timeline hit-tests its songs itself. Message thread only.
class LightshowObj final : public juce::Component, public juce::Timer, public SetSong
{
public:
    // Reads the song's row, light show and track from the library.
    LightshowObj (int setElementId, int lightShowId);
    // A song the running order has already read.
    explicit LightshowObj (const SetSong&);
    ~LightshowObj() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // The auto-start icon at the bottom left or the loop icon at the bottom right, in the box's
    // own coordinates of a box of size w x h: the option is inverted and written to the row (not
    // as an undo step). True when the point was on one.
    bool toggleOptionAt (int x, int y, int w, int h);

    // In the parent's coordinates, against the bounds the box is animating towards.
    bool containsPoint (int px, int py) const;
    juce::Rectangle<int> targetBounds() const;

    float fontHeight = 0.0f;
    bool gridMode = false, evenRow = false;
    bool blink = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightshowObj)
};

// The compiled-in image of that file name as a drawable in `holder`; a name that is not found
// leaves the holder as it was.
void loadIconImage (const juce::String& name, std::unique_ptr<juce::Drawable>& holder);

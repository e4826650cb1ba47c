#pragma once

#include <juce_graphics/juce_graphics.h>

// One object of a light show on the waveform: a memo (type 0), a count-in beat (type 1) or a
// lighting cue (type 2). The fields are public because the editor lays the objects out and the
// show engine reads them directly; the pixel fields are only valid after the editor's layout.
// Message thread only.
class TimelineObj
{
public:
    enum ObjectType
    {
        memoType = 0,
        countInType = 1,
        cueType = 2
    };

    TimelineObj (int lightShowId, int id, double time, double length);
    virtual ~TimelineObj() = default;

    virtual void saveToDatabase() = 0;
    virtual int getObjectType() const = 0;
    virtual bool hitTestStartLine (int x, int y) const = 0;
    virtual bool hitTestEndLine (int x, int y) const = 0;
    virtual void draw (juce::Graphics&, double viewStart, double viewEnd, int areaHeight, bool readOnly,
                       bool setPlayerMode) = 0;
    virtual void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }
    virtual void drawStartLine (juce::Graphics&, int height) = 0;
    virtual void drawEndLine (juce::Graphics&, int height) = 0;

    // True when any part of the object lies in the window, ends included. An object that
    // starts before the window and ends after it is in view too: it is drawn across the
    // whole window, and it takes clicks there.
    bool isInView (double viewStart, double viewEnd) const;

    void copyFrom (const TimelineObj& other);

    bool hitTestBody (int x, int y) const;
    bool hitTestSpanStart (int x, int y) const;
    bool hitTestSpanEnd (int x, int y) const;
    bool overlapsRect (int x, int y, int width, int height) const;

    bool isNewCopy = false;
    bool selected = false;
    bool enabled = true;
    int lightShowId = 0;
    int id = 0;
    double time = 0.0;
    double length = 0.0;
    double dragOriginTime = 0.0;
    double fadeInTime = 0.0;
    double fadeOutTime = 0.0;
    juce::String bankName;
    juce::String presetName;
    float boxLeft = 0.0f;
    float boxRight = 0.0f;
    float boxTop = 0.0f;
    float boxBottom = 0.0f;
    float handleTop = 0.0f;
    float handleBottom = 0.0f;
    float rowHeight = 24.0f;
    int labelWidth = 100;
    int startX = 0;
    int endX = 0;

protected:
    bool inSpanBand (int x, int y) const;
};

// One beat of a memo's count-in. Derived from its memo, so it is never saved, and never
// drawn: its box stays empty at the top left corner.
class TimelineCountIn final : public TimelineObj
{
public:
    TimelineCountIn (double time, double length, const juce::String& text);

    void saveToDatabase() override {}
    int getObjectType() const override { return countInType; }
    bool hitTestStartLine (int, int) const override { return false; }
    bool hitTestEndLine (int, int) const override { return false; }
    void draw (juce::Graphics&, double, double, int, bool, bool) override {}
    void drawStartLine (juce::Graphics&, int) override {}
    void drawEndLine (juce::Graphics&, int) override {}

    juce::String text;
};

// Keeps the times of an object read from the library to its track (the whole file,
// `trackLength` seconds; while no track could be read, a day), as a damaged disk or a library
// from elsewhere may hold anything: a start that is not a number or lies before 0 is 0, one
// past the end is the end; a length other than 0 (a cue's 0 means no end) that is not a
// number of seconds ending within the track reaches the end; a fade below 0 is 0, and one
// that is not a number or is longer than the track reaches the end from where it starts. A
// fade running past the end but no longer than the track stays: it may be meant to go on
// after the music. Nothing is written back: the row changes only when the user edits the
// object.
void keepWithinTrack (TimelineObj&, double trackLength);

// A start time as keepWithinTrack keeps it.
double startWithinTrack (double time, double trackLength);

// The small marker of cues and trims: a diamond for width 0, a bar of the width otherwise
// (an arrow when the width is negative). Any width: only the part near the clip is drawn.
void drawCueMarker (juce::Graphics&, float x, float y, float size, float width, juce::Colour fill,
                    juce::Colour outline);
// The same built from its paths at full size, never from a stamp: only for markers near the
// clip, as the renderer cannot take coordinates far outside its image.
void drawCueMarkerDirectly (juce::Graphics&, float x, float y, float size, float width, juce::Colour fill,
                            juce::Colour outline);

// The font of every object text.
juce::Font timelineObjectFont();

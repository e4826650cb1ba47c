#pragma once

#include "look/ColouredBox.h"
#include "look/LuxanToolbar.h"

class SetTimeline;
class SetMemoPanel;

// The set timeline above its toolbar: Play, Previous, Next, Grid Mode and Change Colour. It
// mirrors the main player's playing state onto the Play button. Message thread only.
class SetTimelineHolder final : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    SetTimelineHolder();
    ~SetTimelineHolder() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    LuxanToolbar toolbar;
    LuxanButton* playButton = nullptr;
    LuxanButton* previousButton = nullptr;
    LuxanButton* nextButton = nullptr;
    LuxanButton* gridModeButton = nullptr;
    LuxanButton* changeColourButton = nullptr;
    std::unique_ptr<SetTimeline> timeline;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetTimelineHolder)
};

// The set player's right column: the memo panel above the one shared Timeline, which is only
// parented here while the set player is seen. Message thread only.
class SetVertPanel final : public ColouredBox
{
public:
    explicit SetVertPanel (SetTimeline&);
    ~SetVertPanel() override;

    // Parents the shared Timeline here, remembering where it came from.
    void takeTimeline();

    void resized() override;
    void lookAndFeelChanged() override;

    SetMemoPanel* memoPanel = nullptr; // owned as a child
    juce::StretchableLayoutResizerBar* resizerBar = nullptr;

private:
    juce::StretchableLayoutManager layout;
    // The Timeline belongs there: it goes back before this panel deletes its children.
    juce::Component::SafePointer<juce::Component> timelineHome;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetVertPanel)
};

// The show player view: the set timeline with its toolbar on the left, the memo panel and the
// shared Timeline on the right. Other parts of the program reach it through the static
// operations, which act on `setPlayerInstance` and do nothing without it.
// Message thread only.
class SetPlayer final : public ColouredBox
{
public:
    SetPlayer();
    ~SetPlayer() override;

    // Loads show `setId` into the timeline and the players (nothing when it is already the one);
    // -1 empties the timeline and leaves the players as they are.
    static void loadSet (int setId);
    static void unloadSet();
    static int getCurrentSetId();

    // The memo panel's big text (memos, count-ins, the loaded song's name).
    static void showMemoText (const juce::String& text);

    // Next and previous song with a cue: the players fade out and the song is loaded once they
    // have stopped (at once when nothing is playing), and started with playImmediately.
    static void nextSong (bool playImmediately);
    static void previousSong (bool playImmediately);

    // The show read again after an undo or a redo, with its name.
    static void reloadElements();
    // True when the set player is shown and a library edit has left its loaded song as the
    // players hold it: the song then plays on through the edit.
    static bool keepsSongThroughLibraryEdit();
    // The show read again after a library edit. A kept song plays on; otherwise the edit has
    // emptied the players, which get the song back now when the set player is shown, else
    // when it is next shown.
    static void reloadAfterLibraryEdit (bool songKept);
    static void deleteSelectedSongs();
    static void cycleSelectedColour();
    static void setGridMode (bool on);
    static bool getAutoZoom();
    static void toggleAutoZoom();

    // The ends the players reached and the running order has not yet taken in, taken in now:
    // before a start or a stop is decided on what plays.
    static void takeInPlayersEnds();

    // The timeline of the one set player, or null; whether that set player is the view shown.
    static SetTimeline* getTimeline();
    static bool isShown();

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void resized() override;

    int currentSetId = -1;
    SetTimelineHolder* holder = nullptr; // owned as a child
    SetTimeline* timeline = nullptr;     // the holder's
    SetVertPanel* vertPanel = nullptr;   // owned as a child
    juce::StretchableLayoutResizerBar* resizerBar = nullptr;

private:
    juce::StretchableLayoutManager layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetPlayer)
};

// The one set player while it exists, set by its constructor and cleared by its destructor.
extern SetPlayer* setPlayerInstance;

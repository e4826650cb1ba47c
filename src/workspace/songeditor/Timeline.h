#pragma once

#include "datastore/LuxanCueModel.h"
#include "datastore/ShowMemoModel.h"
#include "look/ColouredBox.h"

#include <vector>

class WaveEditor;

// The panel under the views that holds the one WaveEditor, and the operations other
// components reach through `timelineInstance`. The static operations act on that instance
// and its editor and do nothing (or answer a neutral value) without them.
// Message thread only.
class Timeline final : public ColouredBox
{
public:
    Timeline();
    ~Timeline() override;

    void resized() override;

    static void loadAudioFile (int audioFileId);
    static void clearAudioFile();
    static void loadLightShow (int lightShowId, bool force);
    static void unloadLightShow();
    // The set player's song that the players went on with by themselves: its track and light
    // show on screen, without moving the players or firing again what has fired since.
    static void showFollowedSong (int audioFileId, int lightShowId);
    // The light show of the song the players are armed to go on with, built ahead for the
    // ticks; fileLength is its track's.
    static void prepareFollower (int lightShowId, double fileLength);
    static void dropFollower();
    static int getCurrentLightShowId();
    static void refresh();
    static void setTempo (float bpm);

    // Records of the memos and cues whose selected flag is set, in list order.
    static std::vector<ShowMemoModel> getSelectedMemos();
    static std::vector<LuxanCueModel> getSelectedCues();

    static void selectAll();
    static void setReadOnly (bool);
    static bool isReadOnly();
    static bool toggleFollowPlayback();
    static bool isFollowPlayback();
    static void setSetPlayerMode (bool);

    static float getTrimStart();
    static void setTrimStart (float seconds);
    static void setTrimEnd (float endTime);
    static float getTrimmedLength();
    static double getFileLength(); // of the loaded track; 0 without one
    static float getPlayPosition();

    static bool isStopConfirmShown();
    static void showStopConfirm (const juce::String& message);
    static void hideStopConfirm();

    WaveEditor* waveEditor; // a child, deleted with the panel
    int currentLightShowId = -1;

private:
    static void takeTempoAndVolume (int lightShowId);
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Timeline)
};

// The one Timeline while it exists, set by its constructor and cleared by its destructor.
extern Timeline* timelineInstance;

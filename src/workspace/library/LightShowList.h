#pragma once

#include "look/ColouredBox.h"
#include "look/DescLabel.h"
#include "look/LuxanToolbar.h"
#include "workspace/MemoLook.h"

#include <vector>

// The light shows of the loaded track, by row; it is its own model. Message thread only.
class LsList final : public juce::ListBox, public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    LsList();

    // Lists the track's light shows and selects the last row named `selectName` (the
    // selected row's name when empty), else row 0; then one more change message follows the
    // selection's own.
    void setAudioFile (int trackId, juce::String selectName);

    juce::String getSelectedName() const; // "" when no row is selected
    int getSelectedId() const;            // -1 when no row is selected

    void paint (juce::Graphics&) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    // Asks for the selected light show's new name, as a double click on it does.
    void renameSelected();
    void selectedRowsChanged (int lastRowSelected) override;

    std::vector<juce::String> names;
    std::vector<int> ids;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LsList)
};

// The selected light show's description; a double-click edits it in a box. Message thread only.
class LsInfoPanel final : public ColouredBox, public juce::ChangeListener
{
public:
    LsInfoPanel();
    ~LsInfoPanel() override;

    void lookAndFeelChanged() override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    int shownLightShowId = -1; // names no light show until the first selection
    DescLabel* descLabel;      // a child, deleted with the panel

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LsInfoPanel)
};

// The memo due during playback, or the loaded track's folder and name. Message thread only.
class LsMemoPanel final : public ColouredBox
{
public:
    LsMemoPanel();

    void lookAndFeelChanged() override;
    void resized() override;

    // Centred bold Arial; a text holding "[LEFT]" shows what follows the tag left-aligned in a
    // fixed-width font, so that chords aligned with spaces above the lyrics stay aligned.
    void setMemoText (juce::String text);

    MemoLabel* memoLabel; // a child, deleted with the panel

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LsMemoPanel)
};

// The right-hand view of a track: its light shows with buttons to create, copy, delete and
// edit them, the selected one's description, the memo panel, the transport and the click
// track. Message thread only; the player's and the list's change messages arrive through the
// message queue.
class LightShowList final : public ColouredBox, public juce::Button::Listener, public juce::ChangeListener
{
public:
    LightShowList();
    ~LightShowList() override;

    // Loads the track into the view and makes the view current. Does nothing to the view
    // without an instance.
    static void showTrack (int trackId);

    void reloadLightShows (const juce::String& selectName);

    // Empties the list and forgets the track, after a library edit that may have removed it.
    void clearTrack();

    void showMemoText (const juce::String& text);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    int currentTrackId = -1;

    // Children, deleted with the view.
    LsList* lsList;
    juce::Label* titleLabel;
    LuxanToolbar* editToolbar;
    LuxanToolbar* transportToolbar;
    LsInfoPanel* infoPanel;
    LsMemoPanel* memoPanel;
    juce::TextButton* clickTrackButton;
    juce::Label* clickTrackLabel;

private:
    void newLightShow();
    void copyLightShow();
    void deleteLightShow();
    void editLightShow();
    void chooseClickTrack();
    void togglePlay();
    bool hasSelectedRow();

    juce::ChangeBroadcaster* listenedPlayer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightShowList)
};

// The one light-show list while it exists, set by its constructor and cleared by its destructor.
extern LightShowList* lightShowListInstance;

// Its buttons, which the handler tells apart and showTrack reaches without an instance.
extern LuxanButton* lsEditButton;
extern LuxanButton* lsNewButton;
extern LuxanButton* lsCopyButton;
extern LuxanButton* lsDeleteButton;
extern LuxanButton* lsRewindButton;
extern LuxanButton* lsPlayButton;
extern LuxanButton* lsLoopButton;

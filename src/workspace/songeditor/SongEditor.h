#pragma once

#include "look/ColouredBox.h"
#include "look/LuxanToolbar.h"
#include "workspace/songeditor/TapTempo.h"

#include <functional>

// The light show's tempo. Shows "Learning: ..." and a green bar while tap tempo learns.
class BpmSlider final : public juce::Slider
{
public:
    BpmSlider();

    juce::String getTextFromValue (double value) override;
    void setLearning (bool shouldLearn);

    bool learning = false;
};

// The light show's volume in dB.
class VolumeKnob final : public juce::Slider
{
public:
    VolumeKnob();

    juce::String getTextFromValue (double value) override;
};

// A list of names, one per row, that tells its change listeners when the selection changes.
// (The framework's list box and slider already take tooltips.)
class NameList : public juce::ListBox, public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    explicit NameList (juce::Colour background);

    void setNames (const juce::StringArray&);
    juce::String getSelectedName() const;

    int getNumRows() override { return names.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    juce::StringArray names;
};

class BanksList final : public NameList
{
public:
    BanksList() : NameList (juce::Colour (0xffffff00)) {}
};

// Presets are dragged from here onto the timeline to become cues.
class PresetsList final : public NameList
{
public:
    static constexpr const char* dragDescription = "LUXAN Preset";

    PresetsList();

    juce::var getDragSourceDescription (const juce::SparseSet<int>&) override { return dragDescription; }
};

// The right-hand panel for editing one light show: its toolbar, the lighting show, the
// tempo with tap-tempo learning, the volume, and the controller's banks and presets.
// Message thread only; the player's states arrive as change messages.
class SongEditor final : public ColouredBox,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Slider::Listener,
                         public juce::ChangeListener,
                         public juce::DragAndDropContainer,
                         public juce::Timer
{
public:
    SongEditor();
    ~SongEditor() override;

    static void loadLightShow (int lightShowId);
    static void importLyrics();
    static void getSelectedBankAndPreset (juce::String& bank, juce::String& preset, bool& hasOff);
    static void tapTempo();
    static void selectBankAndPreset (const juce::String& bank, const juce::String& preset);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void addMemo();
    void deleteSelected();
    void rewind();

    juce::Label titleLabel{{}, "- Select a track in the library -"};
    juce::Label showLabel{{}, "Use lighting show:"};
    juce::Label banksLabel{{}, "Banks"};
    juce::Label presetsLabel{{}, "Presets (drag to timeline)"};
    juce::Label tempoLabel{{}, "Tempo:"};
    juce::Label volumeLabel{{}, "Volume:"};
    BpmSlider tempoSlider;
    VolumeKnob volumeKnob;
    LuxanButton tapButton{"Tap (ctrl-t)"};
    juce::ComboBox showCombo;
    BanksList banksList;
    PresetsList presetsList;
    LuxanToolbar toolbar;

    int lightShowId = -1;

    // The system's millisecond counter; tests count their own.
    std::function<juce::uint32()> millisecondCounter;
    TapTempo tap;

private:
    void doLoadLightShow (int id);
    void doImportLyrics();
    void doTapTempo();
    void refillBanks();
    void refillPresets();
    void applyTempo (float bpm);
    void showPlaying (bool playing);

    // Rewind waits for the fade-out to end before going to 0, so the song's opening is not
    // heard under it.
    bool rewindPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongEditor)
};

// The one SongEditor while it exists, set by its constructor and cleared by its destructor.
extern SongEditor* songEditorInstance;

// The toolbar buttons whose text and state other handlers change; set while the panel exists.
extern LuxanButton* doneButton;
extern LuxanButton* addMemoButton;
extern LuxanButton* deleteSelectedButton;
extern LuxanButton* rewindButton;
extern LuxanButton* playButton;
extern LuxanButton* loopButton;

/*
 * Builds the page for editing a light show: a title, the lighting-show combo, a tempo slider with
 * tap learning, a volume knob, lists of the controller's banks and presets, and a toolbar of edit
 * and transport buttons. Loading a light show fills these from its database row and from the
 * lighting controller. Each later user change is written back to the row and passed to the
 * timeline, the file players or the controller. The static entry points forward to the most
 * recently constructed editor, recorded in songEditorInstance; the toolbar pointers and
 * TimelineCue's callback are bound to it too. A 100 ms timer ends tap learning.
 */
#include "workspace/songeditor/SongEditor.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/LightingHost.h"
#include "look/Palette.h"
#include "look/TextBlockEditor.h"
#include "platform/Dialogs.h"
#include "settings/AppState.h"
#include "settings/Settings.h"
#include "workspace/WorkspaceHost.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/songeditor/LyricsImport.h"
#include "workspace/songeditor/MemoDialog.h"
#include "workspace/songeditor/Timeline.h"

// These stay null while no editor exists. showPlaying and the player listener check the button
// pointers before using them.
SongEditor* songEditorInstance = nullptr;
LuxanButton* doneButton = nullptr;
LuxanButton* addMemoButton = nullptr;
LuxanButton* deleteSelectedButton = nullptr;
LuxanButton* rewindButton = nullptr;
LuxanButton* playButton = nullptr;
LuxanButton* loopButton = nullptr;

namespace
{
const juce::Colour learningGreen (0xff008000);
const juce::String lyricsHelp (
    "This is a quick way to import lyrics for an entire song in one go.\n\nPaste your lyrics here (deleting this text "
    "first) and include a blank line after each verse/chorus/break. Then hit OK, and position & size the memos on "
    "the timeline!");

} // namespace

BpmSlider::BpmSlider()
{
    setName ("Bpm Slider");
    setSliderStyle (LinearBar);
    // The interval is 0.0, so tempos are not snapped to steps; the text shows two decimals.
    setRange (LightShowModel::lowestTempo, LightShowModel::highestTempo, 0.0);
    setTextValueSuffix (" bpm");
    setColour (trackColourId, guiShadeLight);
}

juce::String BpmSlider::getTextFromValue (double value)
{
    return learning ? juce::String::formatted ("Learning: %.2f", value) : juce::String::formatted ("%.2f", value);
}

void BpmSlider::setLearning (bool shouldLearn)
{
    if (shouldLearn == learning)
        return;

    learning = shouldLearn;
    // The track turns green while the tempo is being learned and returns to the normal shade
    // afterwards.
    setColour (trackColourId, learning ? learningGreen : guiShadeLight);
    // Only the text changes: a value notification would store the tempo while it is learned.
    updateText();
}

VolumeKnob::VolumeKnob()
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setRange (LightShowModel::lowestVolumeDb, LightShowModel::highestVolumeDb, 0.0);
    // Puts 0 dB at the middle of the knob's travel, whatever the range's two ends are.
    setSkewFactorFromMidPoint (0.0);
    setTextValueSuffix (" dB");
    setTextBoxStyle (NoTextBox, true, 0, 0);
    // With no text box, the value pops up while the knob is dragged and on hover, and disappears
    // after 2000 ms.
    setPopupDisplayEnabled (true, true, nullptr, 2000);
}

juce::String VolumeKnob::getTextFromValue (double value)
{
    return juce::String::formatted ("%.2f dB", value);
}

NameList::NameList (juce::Colour background)
{
    // The list is its own model, so its rows are drawn from names.
    setModel (this);
    setColour (backgroundColourId, background);
}

void NameList::setNames (const juce::StringArray& newNames)
{
    // The same names keep their selection: the change message of a bank chosen in code
    // arrives after its preset has been chosen too.
    if (newNames == names)
        return;
    names = newNames;
    // The row count is updated to the new names before the selection is cleared. A changed list
    // therefore starts with no row selected, and getSelectedName returns an empty string.
    updateContent();
    deselectAllRows();
    repaint();
}

juce::String NameList::getSelectedName() const
{
    const int row = getSelectedRow();
    // Gives an empty string when no row is selected (-1) or when the row lies beyond the names.
    return juce::isPositiveAndBelow (row, names.size()) ? names[row] : juce::String();
}

void NameList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    g.fillAll (rowIsSelected ? complementColour : guiShadeDark);
    g.setColour (rowIsSelected ? textColourInverse : textColour);
    g.setFont (arialFont (defaultFontSize));
    g.drawText (names[row], 5, 0, width - 5, height, juce::Justification::centredLeft, true);
}

void NameList::selectedRowsChanged (int)
{
    // Every change of selection is broadcast, including one made in code through selectRow;
    // SongEditor listens to both lists.
    sendChangeMessage();
}

PresetsList::PresetsList() : NameList (guiShadeLight) {}

SongEditor::SongEditor()
    : ColouredBox (guiShadeDarker), toolbar (guiShadeDarker),
      millisecondCounter ([] { return juce::Time::getMillisecondCounter(); }), tap (millisecondCounter())
{
    setName ("Song Editor");
    titleLabel.setFont (arialFont (largeFontSize));
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    doneButton = toolbar.addButton ("Done", this, "ok_48.png", false);
    doneButton->iconInset = 5.0f;
    addMemoButton = toolbar.addButton ("Add memo", this, "add_48x.png", false);
    addMemoButton->iconInset = 5.0f;
    deleteSelectedButton = toolbar.addButton ("Delete selected", this, "close_48x.png", false);
    rewindButton = toolbar.addButton ("Rewind (esc)", this, "first_48x.png", true);
    playButton = toolbar.addButton ("Play (space)", this, "play_48x.png", true);
    loopButton = toolbar.addButton ("Loop (o)", this, "reload_48x.png", true);
    // The loop button flips its own state when clicked, and buttonClicked then brings the players
    // into line with it.
    loopButton->setClickingTogglesState (true);
    addAndMakeVisible (toolbar);

    addAndMakeVisible (showLabel);
    addAndMakeVisible (tempoLabel);
    tapButton.addListener (this);
    addAndMakeVisible (tapButton);
    tempoSlider.addListener (this);
    addAndMakeVisible (tempoSlider);
    addAndMakeVisible (volumeLabel);
    volumeKnob.setValue (0.0, juce::dontSendNotification);
    volumeKnob.addListener (this);
    addAndMakeVisible (volumeKnob);
    showCombo.addListener (this);
    addAndMakeVisible (showCombo);
    banksLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (banksLabel);
    addAndMakeVisible (banksList);
    presetsLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (presetsLabel);
    addAndMakeVisible (presetsList);

    banksList.addChangeListener (this);
    presetsList.addChangeListener (this);
    // If mainFilePlayer is null, the play and loop buttons never follow the player's state.
    if (mainFilePlayer != nullptr)
        mainFilePlayer->addChangeListener (this);

    songEditorInstance = this;
    TimelineCue::showBankAndPreset = &SongEditor::selectBankAndPreset;
    // Each 100 ms tick asks tap whether learning has ended; see timerCallback.
    startTimer (100);
}

SongEditor::~SongEditor()
{
    stopTimer();
    if (mainFilePlayer != nullptr)
        mainFilePlayer->removeChangeListener (this);
    banksList.removeChangeListener (this);
    presetsList.removeChangeListener (this);
    tapButton.removeListener (this);
    tempoSlider.removeListener (this);
    volumeKnob.removeListener (this);
    showCombo.removeListener (this);

    // The globals are cleared only if they still point here, so destroying an older editor never
    // detaches a newer one.
    if (songEditorInstance == this)
    {
        songEditorInstance = nullptr;
        TimelineCue::showBankAndPreset = nullptr;
        doneButton = addMemoButton = deleteSelectedButton = nullptr;
        rewindButton = playButton = loopButton = nullptr;
    }
}

void SongEditor::lookAndFeelChanged()
{
    colour = guiShadeDark;
    repaint();
}

void SongEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int half = w / 2;
    titleLabel.setBounds (10, 10, w - 20, 35);
    showLabel.setBounds (10, 60, 120, 28);
    showCombo.setBounds (130, 60, half - 150, 28);
    tempoLabel.setBounds (half + 5, 60, 60, 28);
    tempoSlider.setBounds (half + 60, 60, half - 270, 28);
    tapButton.setBounds (w - 200, 60, 80, 28);
    volumeLabel.setBounds (w - 110, 60, 60, 28);
    volumeKnob.setBounds (w - 55, 54, 40, 40);
    banksLabel.setBounds (10, 95, half - 20, 28);
    presetsLabel.setBounds (half + 10, 95, half - 20, 28);
    banksList.setBounds (15, 123, half - 30, h - 183);
    presetsList.setBounds (half + 15, 123, half - 30, h - 183);
    const int t = toolbar.getHeight();
    // Example: for w = 1000 the combo spans x 130 to 480, the tempo slider x 560 to 790, and tap
    // starts at x 800. The lists stop 60 px above the bottom, which leaves room for the toolbar.
    toolbar.setBounds (10, h - t, w - 25, t);
}

void SongEditor::paint (juce::Graphics& g)
{
    ColouredBox::paint (g);
    for (juce::Component* framed :
         {(juce::Component*)&showCombo, (juce::Component*)&banksList, (juce::Component*)&presetsList})
    {
        // Draws a 2-pixel bevel just outside each framed control: black on the top and left, white
        // on the bottom and right.
        const auto r = framed->getBounds().expanded (2);
        g.setColour (juce::Colour (0xff000000));
        g.fillRect (r.getX(), r.getY(), r.getWidth(), 2);
        g.fillRect (r.getX(), r.getY(), 2, r.getHeight());
        g.setColour (juce::Colour (0xffffffff));
        g.fillRect (r.getX(), r.getBottom() - 2, r.getWidth(), 2);
        g.fillRect (r.getRight() - 2, r.getY(), 2, r.getHeight());
    }
}

void SongEditor::loadLightShow (int lightShowId)
{
    // Does nothing when no editor exists.
    if (songEditorInstance != nullptr)
        songEditorInstance->doLoadLightShow (lightShowId);
}

void SongEditor::doLoadLightShow (int id)
{
    lightShowId = id;
    const LightShowModel lightShow (id);
    const AudioFileModel track (lightShow.getInt ("AudioFileID"));
    titleLabel.setText ("Editing " + track.getFolder() + " - " + track.getString ("Name") + " - " +
                            lightShow.getString ("Name"),
                        juce::dontSendNotification);

    // The timeline first: it switches the controller to the light show's lighting show, which
    // the combo box then shows.
    Timeline::loadLightShow (id, false);
    // Editing is turned on here; Done and visibilityChanged turn it off again.
    Timeline::setReadOnly (false);

    // Filled without notifying: only the user's own choice re-points the light show. A light
    // show whose lighting show the controller lacks keeps its name.
    showCombo.clear (juce::dontSendNotification);
    // Id 1 is "Default Show", and controller show i takes id i + 2, since 0 means no selection in
    // a ComboBox. Skipped empty names leave gaps in the ids.
    showCombo.addItem ("Default Show", 1);
    if (lightingControlTable != nullptr)
    {
        const auto current = copyLightingText (lightingControlTable->getCurrentShowName());
        if (current == "Default Show")
            showCombo.setSelectedId (1, juce::dontSendNotification);
        const int numShows = lightingControlTable->getNumShows();
        for (int i = 0; i < numShows; ++i)
        {
            const auto name = copyLightingText (lightingControlTable->getShowName (i));
            if (name.isEmpty())
                continue;
            showCombo.addItem (name, i + 2);
            if (name == current)
                showCombo.setSelectedId (i + 2, juce::dontSendNotification);
        }
    }
    // A bank still selected from the last visit shows its presets.
    refillBanks();
    refillPresets();

    // Without a notification: a stored tempo or volume beyond the slider's or the knob's ends
    // would otherwise be written back as the end it is shown at, though the user changed nothing.
    const float tempo = lightShow.getTempo();
    tempoSlider.setValue (tempo, juce::dontSendNotification);
    applyTempo (tempo);
    const float volume = lightShow.getVolumeDb();
    volumeKnob.setValue (volume, juce::dontSendNotification);
    FilePlayerProcessor::setVolumeDb (volume);
}

void SongEditor::refillBanks()
{
    banksList.setNames (lightingControlTable != nullptr ? getLightingBankNames (*lightingControlTable)
                                                        : juce::StringArray());
}

void SongEditor::refillPresets()
{
    // The presets follow the selected bank. With no bank selected, or no controller, the list is
    // empty.
    const auto bank = banksList.getSelectedName();
    presetsList.setNames (lightingControlTable != nullptr && bank.isNotEmpty()
                              ? getLightingPresetNames (*lightingControlTable, bank)
                              : juce::StringArray());
}

void SongEditor::applyTempo (float bpm)
{
    Timeline::setTempo (bpm);
}

void SongEditor::getSelectedBankAndPreset (juce::String& bank, juce::String& preset, bool& hasOff)
{
    // The outputs are cleared first, so without an editor the caller gets empty names and false.
    bank = preset = {};
    hasOff = false;
    if (songEditorInstance == nullptr)
        return;
    bank = songEditorInstance->banksList.getSelectedName();
    preset = songEditorInstance->presetsList.getSelectedName();
    hasOff = songEditorInstance->presetsList.names.contains ("Off");
}

void SongEditor::selectBankAndPreset (const juce::String& bank, const juce::String& preset)
{
    auto* editor = songEditorInstance;
    if (editor == nullptr)
        return;

    const int bankRow = editor->banksList.names.indexOf (bank);
    if (bankRow >= 0)
    {
        editor->banksList.selectRow (bankRow);
        // The presets must be those of that bank before the preset is looked for.
        editor->refillPresets();
    }
    // Selecting the row sends a change message, and the listener then triggers this preset on the
    // controller. The refill that the bank's own message causes later finds the same names, so it
    // keeps this selection.
    const int presetRow = editor->presetsList.names.indexOf (preset);
    if (presetRow >= 0)
        editor->presetsList.selectRow (presetRow);
}

void SongEditor::tapTempo()
{
    if (songEditorInstance != nullptr)
        songEditorInstance->doTapTempo();
}

void SongEditor::doTapTempo()
{
    // tap.tap takes the time and the shown tempo and returns the tempo to display. It is set
    // without a notification, so nothing is stored until the timer sees learning end.
    const double shown = tap.tap (millisecondCounter(), tempoSlider.getValue());
    tempoSlider.setLearning (tap.learning);
    tempoSlider.setValue (shown, juce::dontSendNotification);
}

void SongEditor::timerCallback()
{
    // Only when tick reports true is the learned tempo stored and applied; every other tick
    // changes nothing.
    if (!tap.tick())
        return;

    tempoSlider.setLearning (false);
    const auto tempo = (float)tempoSlider.getValue();
    LightShowModel (lightShowId).setFloat ("Tempo", tempo);
    applyTempo (tempo);
}

void SongEditor::buttonClicked (juce::Button* button)
{
    if (button == &tapButton)
        tapTempo();
    else if (button == addMemoButton)
        addMemo();
    else if (button == deleteSelectedButton)
        deleteSelected();
    else if (button == rewindButton)
        rewind();
    else if (button == playButton)
    {
        // Play toggles on the main player's state. Both players are started or stopped with the
        // fade time setting.
        if (FilePlayerProcessor::isMainPlaying())
        {
            FilePlayerProcessor::stopBoth (fadeTimeSetting);
            showPlaying (false);
        }
        else
        {
            FilePlayerProcessor::startBoth (fadeTimeSetting);
            showPlaying (true);
        }
    }
    else if (button == loopButton)
    {
        // Loop is toggled only when the button and the player disagree, because toggleLoopOfBoth
        // flips the state rather than setting it.
        if (loopButton->getToggleState() != FilePlayerProcessor::isMainLooping())
            FilePlayerProcessor::toggleLoopOfBoth();
    }
    else if (button == doneButton)
    {
        Timeline::setReadOnly (true);
        if (workspaceHost != nullptr)
            workspaceHost->switchView (0, -1);
        // After Done the undo history is cleared, so the edits made in this editor can no longer
        // be undone.
        KeDatabase::getInstance()->clearUndoHistory();
    }
}

// Editing lasts only while the editor is seen: leaving it by any way (Done, a tab, a show, a
// library edit) leaves the timeline read-only, so that no key, drag or paste edits a light
// show that nobody is looking at.
void SongEditor::visibilityChanged()
{
    if (!isVisible())
        Timeline::setReadOnly (true);
}

void SongEditor::showPlaying (bool playing)
{
    // Does nothing once the toolbar pointers have been cleared.
    if (playButton == nullptr)
        return;
    playButton->setButtonText (playing ? "Pause (space)" : "Play (space)");
    playButton->setIcon (playing ? "pause_48x.png" : "play_48x.png");
    playButton->setToggleState (playing, juce::dontSendNotification);
    playButton->repaint();
}

void SongEditor::rewind()
{
    // While the main player is playing, the stop fades out, so the rewind is put off: the player
    // listener sets position 0 once the player reports that it has stopped. When nothing is
    // playing, the position is reset at once.
    if (FilePlayerProcessor::isMainPlaying())
    {
        FilePlayerProcessor::stopBoth (fadeTimeSetting);
        rewindPending = true;
        return;
    }
    FilePlayerProcessor::stopBoth (fadeTimeSetting);
    FilePlayerProcessor::setPositionOfBoth (0.0);
}

void SongEditor::addMemo()
{
    MemoFields memo;
    if (!runMemoDialog ("Creating new memo:", memo, false))
        return;

    // The play position counts from the trim start, so it is shifted into track time. Example: a
    // trim start of 12 s and a play position of 30 s put the new memo at 42 s, with a length of 4
    // s.
    const float time = Timeline::getPlayPosition() + Timeline::getTrimStart();
    LightShowModel (lightShowId)
        .addMemo (memo.shortName, memo.memoText, time, memo.countIn, memo.startChunkId, memo.endChunkId, 4.0f);
    Timeline::refresh();
}

void SongEditor::deleteSelected()
{
    if (!dialogs().showOkCancelBox (Dialogs::Icon::none, "Delete...",
                                    "Do you want to delete the selected cues & memos?", "Yes", "No"))
        return;

    // One rebuild at the end: a rebuild per object would also report a missing preset once
    // per deleted object.
    auto* db = KeDatabase::getInstance();
    // One undoable action means a single undo brings back every deleted cue and memo.
    db->beginUndoableAction ("Delete Cue/Memo");
    for (auto& cue : Timeline::getSelectedCues())
        cue.deleteRow();
    for (auto& memo : Timeline::getSelectedMemos())
        memo.deleteRow();
    db->endUndoableAction();
    Timeline::refresh();
}

void SongEditor::importLyrics()
{
    if (songEditorInstance != nullptr)
        songEditorInstance->doImportLyrics();
}

void SongEditor::doImportLyrics()
{
    // Lyrics go only into the light show being edited, so a hidden editor shows a warning instead.
    if (!isVisible())
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, "No lightshow is being edited",
                                  "You must be editing a lightshow in order to import lyrics");
        return;
    }

    Dialogs::AlertRequest request;
    request.title = "Import lyrics:";
    // The text box opens with the help text, which the user replaces with the lyrics.
    TextBlockEditor text (lyricsHelp);
    text.setSize (400, 300);
    request.customComponents = {&text};
    request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};
    if (dialogs().runAlertWindow (request) != 1)
        return;

    LightShowModel lightShow (lightShowId);
    for (auto& memo : planLyricMemos (text.editor->getText(), Timeline::getTrimStart(), Timeline::getTrimmedLength()))
        lightShow.addMemo (memo.shortName, memo.text, memo.time, -1, -1, -1, memo.length);
    Timeline::refresh();
}

void SongEditor::comboBoxChanged (juce::ComboBox*)
{
    // The combo's text is stored as the light show's lighting show. The timeline is then reloaded
    // with it, and the banks are refilled from the controller.
    LightShowModel (lightShowId).setString ("LuxanShowName", showCombo.getText());
    Timeline::loadLightShow (lightShowId, true);
    refillBanks();
}

void SongEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &tempoSlider)
    {
        const auto tempo = (float)tempoSlider.getValue();
        LightShowModel (lightShowId).setFloat ("Tempo", tempo);
        applyTempo (tempo);
    }
    else if (slider == &volumeKnob)
    {
        const auto volume = (float)volumeKnob.getValue();
        LightShowModel (lightShowId).setFloat ("AudioVolume", volume);
        FilePlayerProcessor::setVolumeDb (volume);
    }
}

void SongEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Change messages that arrive while the app is quitting are ignored.
    if (appQuitting)
        return;

    if (source == &banksList)
    {
        refillPresets();
    }
    else if (source == &presetsList)
    {
        const auto bank = banksList.getSelectedName();
        const auto preset = presetsList.getSelectedName();
        // A preset is triggered only when both a bank and a preset are selected and a controller
        // exists.
        if (lightingControlTable != nullptr && bank.isNotEmpty() && preset.isNotEmpty())
            lightingControlTable->triggerPreset (bank.toRawUTF8(), preset.toRawUTF8(), 0.0f);
    }
    else if (source == mainFilePlayer)
    {
        const bool playing = mainFilePlayer->isPlaying();
        // The rewind waits until the player reports that it is no longer playing.
        if (rewindPending && !playing)
            FilePlayerProcessor::setPositionOfBoth (0.0);
        if (!playing || mainFilePlayer->getState() == FilePlayerProcessor::stateStarted)
            rewindPending = false; // a start during the fade-out cancels the rewind
        showPlaying (playing);
        if (loopButton != nullptr)
            loopButton->setToggleState (mainFilePlayer->isLooping(), juce::dontSendNotification);
    }
}

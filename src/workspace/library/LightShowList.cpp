/*
 * Builds the view of one track's light shows: a list of them, the selected one's description, a
 * memo panel, edit and transport toolbars and a click-track strip. Selecting a row in the list
 * broadcasts a change message. The view turns it into the description and, while visible, into the
 * timeline's light show and the players' trims. The static showTrack drives the view through the
 * global instance pointer that the constructor sets, and the global button pointers let the click
 * handler tell the buttons apart. Edits go through dialog boxes and the data-store models, then
 * reload the list so that the affected row is selected.
 */
#include "workspace/library/LightShowList.h"

#include "datastore/AudioFileModel.h"
#include "datastore/LightShowModel.h"
#include "engine/FilePlayerProcessor.h"
#include "look/Palette.h"
#include "look/TextBlockEditor.h"
#include "platform/Dialogs.h"
#include "settings/Settings.h"
#include "workspace/MemoLook.h"
#include "workspace/WorkspaceHost.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/Tips.h"
#include "workspace/songeditor/Timeline.h" // the chosen light show is shown on the waveform, read-only

LightShowList* lightShowListInstance = nullptr;
LuxanButton* lsEditButton = nullptr;
LuxanButton* lsNewButton = nullptr;
LuxanButton* lsCopyButton = nullptr;
LuxanButton* lsDeleteButton = nullptr;
LuxanButton* lsRewindButton = nullptr;
LuxanButton* lsPlayButton = nullptr;
LuxanButton* lsLoopButton = nullptr;

namespace
{
// Shown only by the description label when a light show's note is empty; the model keeps the empty
// note.
const juce::String noDescriptionText = "<double-click to enter a description>";

// The one-field name box used for new, copy and rename. OK returns 1 and Cancel 0, with Return and
// Escape as their keys, so callers go on only when the result is 1.
Dialogs::AlertRequest nameRequest (const juce::String& title, const juce::String& name, juce::Component* parent)
{
    Dialogs::AlertRequest request;
    request.title = title;
    request.textFields.push_back ({"Name", name, {}});
    request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};
    request.parent = parent;
    return request;
}

void showBox (const juce::String& title, const juce::String& text)
{
    dialogs().showMessageBox (Dialogs::Icon::none, title, text);
}

void showNoLightShowSelected()
{
    showBox ("No lightshow selected", "Please select a lightshow in the list first");
}
} // namespace

//==============================================================================
LsList::LsList()
{
    setModel (this);
}

void LsList::setAudioFile (int trackId, juce::String selectName)
{
    // The name to reselect is read before the vectors are cleared, since getSelectedName reads
    // names.
    if (selectName.isEmpty())
        selectName = getSelectedName();

    names.clear();
    ids.clear();
    updateContent();

    for (const auto& lightShow : AudioFileModel (trackId).getLightShows())
    {
        names.push_back (lightShow.getString ("Name"));
        ids.push_back (lightShow.getId());
    }
    updateContent();

    if (names.empty())
        return;

    // The last matching row wins, and no match leaves row 0. Example: names {"Intro", "Main",
    // "Intro"} with selectName "Intro" selects row 2.
    int row = 0;
    for (int i = 0; i < (int)names.size(); ++i)
        if (names[(size_t)i] == selectName)
            row = i;

    selectRow (row);
    sendChangeMessage();
}

juce::String LsList::getSelectedName() const
{
    const int row = getSelectedRow();
    return juce::isPositiveAndBelow (row, (int)names.size()) ? names[(size_t)row] : juce::String();
}

int LsList::getSelectedId() const
{
    const int row = getSelectedRow();
    return juce::isPositiveAndBelow (row, (int)ids.size()) ? ids[(size_t)row] : -1;
}

void LsList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffff00));
}

int LsList::getNumRows()
{
    return (int)names.size();
}

void LsList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Rows past the last name are left unpainted, so the list's own background shows there.
    if (!juce::isPositiveAndBelow (row, (int)names.size()))
        return;

    g.fillAll (selected ? complementColour : guiShadeDark);
    g.setColour (selected ? textColourInverse : textColour);
    g.setFont (arialFont (defaultFontSize));
    g.drawFittedText (names[(size_t)row], 5, 0, width - 10, height, juce::Justification::centredLeft, 1, 0.0f);
}

void LsList::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    // A box runs its own loop: shown from inside the list's mouse handler, whatever that loop
    // handles would run under the handler. The name is asked for once it has returned.
    juce::MessageManager::callAsync (
        [list = juce::Component::SafePointer<LsList> (this)]
        {
            // The SafePointer is null if the list was deleted before the queued call ran.
            if (list != nullptr)
                list->renameSelected();
        });
}

void LsList::renameSelected()
{
    LightShowModel lightShow (getSelectedId());
    auto request = nameRequest ("Edit lightshow name...", lightShow.getString ("Name"), lightShowListInstance);
    if (dialogs().runAlertWindow (request) != 1)
        return;

    const auto name = request.getTextValue ("Name");
    lightShow.setString ("Name", name);

    // The box ran its own loop, so the row is checked again before its cached name is replaced.
    // Only that row is repainted; the list is not reloaded.
    const int row = getSelectedRow();
    if (juce::isPositiveAndBelow (row, (int)names.size()))
    {
        names[(size_t)row] = name;
        repaintRow (row);
    }
}

void LsList::selectedRowsChanged (int)
{
    // Every selection change becomes a change message, which the view handles in its
    // changeListenerCallback.
    sendChangeMessage();
}

//==============================================================================
LsInfoPanel::LsInfoPanel() : ColouredBox (guiShadeDark)
{
    descLabel = new DescLabel();
    addAndMakeVisible (descLabel);
    // The label's change message is the double-click that opens the description box below.
    descLabel->addChangeListener (this);
}

LsInfoPanel::~LsInfoPanel()
{
    descLabel->removeChangeListener (this);
}

void LsInfoPanel::lookAndFeelChanged()
{
    colour = guiShadeDark;
    repaint();
}

void LsInfoPanel::resized()
{
    descLabel->setBounds (getLocalBounds());
}

void LsInfoPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    LightShowModel lightShow (shownLightShowId);
    TextBlockEditor text (lightShow.getString ("Note"));
    text.setSize (400, 150);

    Dialogs::AlertRequest request;
    request.title = "Edit lightshow description:";
    request.customComponents.push_back (&text);
    request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};
    request.parent = lightShowListInstance;
    if (dialogs().runAlertWindow (request) != 1)
        return;

    const auto note = text.editor->getText();
    lightShow.setString ("Note", note);
    // The label gets the raw note, so an emptied note shows as empty rather than the placeholder
    // until the selection is handled again.
    descLabel->setText (note, false);
}

//==============================================================================
LsMemoPanel::LsMemoPanel() : ColouredBox (guiShadeDarker)
{
    memoLabel = new MemoLabel();
    memoLabel->setFont (arialFont (memoFontSize).boldened());
    memoLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (memoLabel);
}

void LsMemoPanel::lookAndFeelChanged()
{
    colour = guiShadeDarker;
    repaint();
}

void LsMemoPanel::resized()
{
    memoLabel->setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}

void LsMemoPanel::setMemoText (juce::String text)
{
    // memoLook derives the justification, font and shown text from the raw text; the label's font
    // is replaced only when it differs.
    const auto look = memoLook (text, memoFontSize);
    memoLabel->setJustificationType (look.justification);
    if (memoLabel->getFont() != look.font)
        memoLabel->setFont (look.font);
    memoLabel->setText (look.text, juce::dontSendNotification);
}

//==============================================================================
LightShowList::LightShowList() : ColouredBox (guiShadeDarker)
{
    lsList = new LsList();
    addAndMakeVisible (lsList);
    // The list's selection messages drive the description panel, the timeline and the players.
    lsList->addChangeListener (this);

    titleLabel = new juce::Label ({}, "- no track loaded -");
    titleLabel->setFont (arialFont (largeFontSize));
    titleLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    editToolbar = new LuxanToolbar (guiShadeDarker);
    addAndMakeVisible (editToolbar);
    lsEditButton = editToolbar->addButton ("Edit", this, "edit_48x.png", false);
    lsEditButton->iconInset = 4;
    lsNewButton = editToolbar->addButton ("New", this, "add_48x.png", false);
    lsNewButton->iconInset = 5;
    lsCopyButton = editToolbar->addButton ("Copy", this, "copy_48x.png", false);
    lsCopyButton->iconInset = 4;
    lsDeleteButton = editToolbar->addButton ("Delete", this, "close_48x.png", false);

    transportToolbar = new LuxanToolbar (guiShadeDarker);
    addAndMakeVisible (transportToolbar);
    lsRewindButton = transportToolbar->addButton ("Rewind (Esc)", this, "first_48x.png", true);
    lsPlayButton = transportToolbar->addButton ("Play (space)", this, "play_48x.png", true);
    lsPlayButton->setClickingTogglesState (true);
    lsLoopButton = transportToolbar->addButton ("Loop (o)", this, "reload_48x.png", true);
    lsLoopButton->setClickingTogglesState (true);

    infoPanel = new LsInfoPanel();
    addAndMakeVisible (infoPanel);

    memoPanel = new LsMemoPanel();
    addAndMakeVisible (memoPanel);

    clickTrackButton = new juce::TextButton ("Click track...");
    // Stays disabled until showTrack loads a track; clearTrack disables it again.
    clickTrackButton->setEnabled (false);
    clickTrackButton->addListener (this);
    addAndMakeVisible (clickTrackButton);

    clickTrackLabel = new juce::Label();
    addAndMakeVisible (clickTrackLabel);

    // Set before anything can call showTrack, which reaches the view only through this pointer.
    lightShowListInstance = this;
    clearTrack();
    setVisible (true);

    if (mainFilePlayer != nullptr)
    {
        // The player subscribed to is kept, so the destructor unsubscribes from that same object
        // even if mainFilePlayer later points elsewhere.
        listenedPlayer = mainFilePlayer;
        listenedPlayer->addChangeListener (this);
    }
}

LightShowList::~LightShowList()
{
    if (listenedPlayer != nullptr)
        listenedPlayer->removeChangeListener (this);
    lsList->removeChangeListener (this);
    clickTrackButton->removeListener (this);

    // The globals are cleared only while they still belong to this view, so destroying an older
    // view leaves a newer view's pointers in place.
    if (lightShowListInstance == this)
    {
        lightShowListInstance = nullptr;
        lsEditButton = lsNewButton = lsCopyButton = lsDeleteButton = nullptr;
        lsRewindButton = lsPlayButton = lsLoopButton = nullptr;
    }
}

void LightShowList::showTrack (int trackId)
{
    // Only the button is reset, with no notification, so the player's looping stays as it was. If
    // the player still loops, its next change message sets the button back on.
    if (lsLoopButton != nullptr)
        lsLoopButton->setToggleState (false, juce::dontSendNotification);

    auto* view = lightShowListInstance;
    if (view == nullptr)
        return;

    // With a host, the host switches views; without one, the view is simply made visible.
    if (workspaceHost != nullptr)
        workspaceHost->switchView (0, -1);
    else
        view->setVisible (true);

    Timeline::setReadOnly (true);

    view->currentTrackId = trackId;
    // currentTrackId is set first because reloadLightShows reads it. The empty name keeps the
    // previous track's selected name, so a light show of the same name on this track is selected,
    // and row 0 otherwise.
    view->reloadLightShows ({});

    // The list's change messages arrive later through the message queue, so the timeline already
    // holds this audio file when the selection handler loads the light show and reads the file
    // length.
    Timeline::loadAudioFile (trackId);

    const AudioFileModel track (trackId);
    const auto folder = track.getFolder();
    const auto name = track.getString ("Name");
    view->titleLabel->setText ("Lightshows for " + folder + " - " + name, juce::dontSendNotification);
    view->showMemoText (folder + "\n" + name);

    view->clickTrackButton->setEnabled (true);

    const int clickId = track.getClickTrackId();
    // Click-track ids below 1 mean the track has none.
    view->clickTrackLabel->setText (clickId < 1 ? juce::String ("<no click track defined>")
                                                : AudioFileModel (clickId).getString ("Name"),
                                    juce::dontSendNotification);
}

void LightShowList::reloadLightShows (const juce::String& selectName)
{
    lsList->setAudioFile (currentTrackId, selectName);
}

void LightShowList::clearTrack()
{
    // The list is emptied directly. Any selection message this causes finds no selected id, so the
    // handler stops at its -1 check and the timeline and players are left alone.
    lsList->names.clear();
    lsList->ids.clear();
    lsList->updateContent();
    memoPanel->setMemoText ("double click on a track");

    // The track may just have been deleted: nothing may be created for it, nor a click track
    // attached to it, until a track is shown again.
    currentTrackId = -1;
    clickTrackButton->setEnabled (false);
}

void LightShowList::showMemoText (const juce::String& text)
{
    memoPanel->setMemoText (text);
}

void LightShowList::lookAndFeelChanged()
{
    // The view and both toolbars take the new shade here; the info and memo panels recolour
    // themselves.
    for (auto* box : {static_cast<ColouredBox*> (editToolbar), static_cast<ColouredBox*> (transportToolbar),
                      static_cast<ColouredBox*> (this)})
    {
        box->colour = guiShadeDarker;
        box->repaint();
    }
}

void LightShowList::paint (juce::Graphics& g)
{
    g.fillAll (colour);

    for (auto* child : {static_cast<juce::Component*> (lsList), static_cast<juce::Component*> (infoPanel)})
    {
        // Expanding by 2 puts the 2-pixel bevel just outside the list and the info panel, on the
        // view's own background.
        const auto area = child->getBounds().expanded (2);
        juce::LookAndFeel_V2::drawBevel (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 2,
                                         juce::Colour (0xff000000), juce::Colour (0xffffffff), true, false);
    }
}

void LightShowList::resized()
{
    const int w = getWidth(), h = getHeight();

    titleLabel->setBounds (10, 10, w - 20, 25);

    // Two equal columns share the width and the top third of the height. Example: w 650, h 480
    // gives a 300 and b 145, so the list sits at (15, 45, 300, 145), the info panel at (330, 45),
    // and both toolbars at y 195.
    const int a = (w - 50) / 2, b = (h - 45) / 3;
    lsList->setBounds (15, 45, a, b);
    infoPanel->setBounds (a + 30, 45, a, b);

    editToolbar->setBounds (10, b + 50, a, editToolbar->getHeight());
    transportToolbar->setBounds (a + 30, b + 50, a, transportToolbar->getHeight());

    const int y = b + 50 + editToolbar->getHeight() + 2;
    memoPanel->setBounds (10, y, w - 20, h - y - 10);

    // The click strip fills the bottom 60 pixels, less a 10-pixel margin. Example: w 650, h 480
    // gives rowTop 430, height 40, a 90-pixel button, a 10-pixel gap and a 530-pixel label. At w
    // 50 the button shrinks to 30 pixels and the gap and label width fall to 0.
    const int m = juce::jmin (h, 60);
    const int rowTop = h - m + 10, rowHeight = juce::jmax (0, m - 20);
    const int available = juce::jmax (0, w - 20);
    const int buttonWidth = juce::jmin (90, available);
    const int gap = juce::jmin (10, available - buttonWidth);
    clickTrackButton->setBounds (10, rowTop, buttonWidth, rowHeight);
    clickTrackLabel->setBounds (10 + buttonWidth + gap, rowTop, available - buttonWidth - gap, rowHeight);

    // The strip lies over the memo panel's lower edge.
    clickTrackButton->toFront (false);
    clickTrackLabel->toFront (false);
}

void LightShowList::buttonClicked (juce::Button* button)
{
    if (button == lsPlayButton)
        togglePlay();
    else if (button == lsRewindButton)
    {
        // Both players are stopped with the fade time before being moved to the start.
        FilePlayerProcessor::stopBoth (fadeTimeSetting);
        FilePlayerProcessor::setPositionOfBoth (0.0);
    }
    else if (button == lsLoopButton)
    {
        // The button's new state is compared with the main player's, so the loop is toggled only
        // when they differ. A button that was out of step is thus brought back into step instead
        // of flipping the player.
        if (button->getToggleState() != FilePlayerProcessor::isMainLooping())
            FilePlayerProcessor::toggleLoopOfBoth();
    }
    else if (button == lsNewButton)
        newLightShow();
    else if (button == lsCopyButton)
        copyLightShow();
    else if (button == lsDeleteButton)
        deleteLightShow();
    else if (button == lsEditButton)
        editLightShow();
    else if (button == clickTrackButton)
        chooseClickTrack();
}

void LightShowList::togglePlay()
{
    // The decision follows the player's state, not the button's. The button's toggle state is
    // brought into line by the player's change messages.
    if (mainFilePlayer != nullptr && mainFilePlayer->isPlaying())
    {
        FilePlayerProcessor::stopBoth (fadeTimeSetting);
        lsPlayButton->setButtonText ("Play (space)");
        lsPlayButton->setIcon ("play_48x.png");
    }
    else
    {
        FilePlayerProcessor::startBoth (fadeTimeSetting);
        lsPlayButton->setButtonText ("Pause (space)");
        lsPlayButton->setIcon ("pause_48x.png");
    }
}

bool LightShowList::hasSelectedRow()
{
    // -1 means no row is selected; the box is shown here, so callers only return.
    if (lsList->getSelectedId() != -1)
        return true;

    showNoLightShowSelected();
    return false;
}

void LightShowList::newLightShow()
{
    // -1 is what clearTrack and the constructor leave until a track is shown.
    if (currentTrackId == -1)
    {
        showBox ("No song loaded", "Please double-click a song in the Track Library first");
        return;
    }

    auto request = nameRequest ("Enter the new lightshow name:", {}, nullptr);
    if (dialogs().runAlertWindow (request) != 1)
        return;

    const auto name = request.getTextValue ("Name");
    // Duplicate names are not refused; the reload then selects the last row with this name.
    if (name.isEmpty())
    {
        showBox ("Invalid lightshow name", "Please type a name for your lightshow");
        return;
    }

    LightShowModel().create (currentTrackId, name, {}, {}, 120.0f);
    reloadLightShows (name);
}

void LightShowList::copyLightShow()
{
    if (!hasSelectedRow())
        return;

    auto request =
        nameRequest ("Enter the name of the lightshow copy:", lsList->getSelectedName() + " (copy)", nullptr);
    if (dialogs().runAlertWindow (request) != 1)
        return;

    // The description itself: the box shows a placeholder in place of an empty one.
    const auto name = request.getTextValue ("Name");
    const auto note = LightShowModel (lsList->getSelectedId()).getString ("Note");
    LightShowModel().createAsCopyOf (lsList->getSelectedId(), name, note);
    reloadLightShows (name);
}

void LightShowList::deleteLightShow()
{
    if (!hasSelectedRow())
        return;

    // The track's only light show cannot be deleted; this is checked before the model is
    // consulted.
    if (lsList->getNumRows() == 1)
    {
        showBox ("Cannot delete!", "Each song must have at least one lightshow");
        return;
    }

    LightShowModel lightShow (lsList->getSelectedId());
    const int uses = lightShow.getUseCount();
    const auto question =
        uses > 0 ? "This lightshow is used in " + juce::String (uses) + " shows!\n\nDo you really want to delete it?"
                 : juce::String ("This lightshow is not used in any shows. Do you want to delete it?");
    if (!dialogs().showOkCancelBox (Dialogs::Icon::none, "Delete ", question, "Yes", "No"))
        return;

    lightShow.deleteShow();
    // The deleted row is still selected when the reload starts, so its name is reselected if
    // another light show carries it, and row 0 is selected otherwise.
    reloadLightShows ({});
}

void LightShowList::editLightShow()
{
    if (!hasSelectedRow())
        return;

    if (workspaceHost != nullptr)
        workspaceHost->switchView (1, lsList->getSelectedId());

    showTip ("selLightShow", "If you have several shows in Kestrune Active or LUXAN, pick the one you want to use for "
                             "lighting cues from the menu labeled 'Use lighting show' above.");
    showTip ("tempo", "The tempo you set in the slider above will be transferred to Kestrune Setlist or LUXAN. Make "
                      "sure to adjust it to match your song for synchronized lighting effects.");
}

void LightShowList::chooseClickTrack()
{
    AudioFileModel track (currentTrackId);
    const int oldClickId = track.getClickTrackId();

    if (oldClickId > 0)
    {
        const int answer =
            dialogs().showYesNoCancelBox (Dialogs::Icon::none, "This track already has a click!",
                                          "Do you want to select a new click, or forget the current click?",
                                          "Select new click", "Forget existing click", "Cancel");
        // 0 cancels and 2 forgets the click; any other answer goes on to choose a new file.
        if (answer == 0)
            return;

        if (answer == 2)
        {
            track.deleteClickTrack();
            // The trees are rebuilt because a track's display name there depends on whether it has
            // a click track.
            if (libraryPanelInstance != nullptr)
                libraryPanelInstance->tabs->refreshTrees();
            return;
        }
    }

    showBox ("Select your click track...",
             "Note that a click track should have the same audio format and length as the backing track!");

    Dialogs::ChooserRequest request;
    request.mode = Dialogs::ChooserMode::openFile;
    request.title = "Choose the click track...";
    request.patterns = "*.*";
    // The setting holds the path of the last chosen file, or nothing before the first choice.
    const auto startDir = userSettings().getValue ("clickChooserDir", {});
    request.initialLocation = startDir.isNotEmpty()
                                  ? juce::File (startDir)
                                  : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    const auto chosen = dialogs().chooseFiles (request);
    // A cancelled chooser returns no files, and nothing changes.
    if (chosen.isEmpty())
        return;

    const auto path = chosen.getReference (0).getFullPathName();
    AudioFileModel newClick;
    newClick.importClickTrack (currentTrackId, path);

    // The old click track goes only once the new one is in: a file that could not be read or
    // imported leaves the track with the click it had.
    if (oldClickId > 0 && newClick.getId() > 0 && newClick.getId() != oldClickId)
    {
        AudioFileModel (oldClickId).deleteTrack();
        if (libraryPanelInstance != nullptr)
            libraryPanelInstance->tabs->refreshTrees();
    }

    // The path is remembered whether or not the import produced a track.
    userSettings().setValue ("clickChooserDir", path);
}

void LightShowList::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == listenedPlayer)
    {
        const bool playing = mainFilePlayer != nullptr && mainFilePlayer->isPlaying();
        // When the button disagrees with the player, it is flipped and its text and icon are
        // updated. The following setToggleState then leaves it matching the player. Example: the
        // player stops elsewhere while the button is on, so the button turns off and shows "Play
        // (space)".
        if (playing != lsPlayButton->getToggleState())
        {
            lsPlayButton->setToggleState (!lsPlayButton->getToggleState(), juce::dontSendNotification);
            const bool on = lsPlayButton->getToggleState();
            lsPlayButton->setButtonText (on ? "Pause (space)" : "Play (space)");
            lsPlayButton->setIcon (on ? "pause_48x.png" : "play_48x.png");
        }
        lsPlayButton->setToggleState (playing, juce::dontSendNotification);

        if (mainFilePlayer != nullptr && mainFilePlayer->isLooping() != lsLoopButton->getToggleState())
            lsLoopButton->setToggleState (mainFilePlayer->isLooping(), juce::dontSendNotification);
        return;
    }

    const int id = lsList->getSelectedId();
    // -1 here comes from a list emptied by clearTrack or a reload of a track without light shows.
    if (id == -1)
        return;

    LightShowModel lightShow (id);
    // The panel learns the id before the visibility check, so the description follows the
    // selection even while another view is shown.
    infoPanel->shownLightShowId = id;
    const auto note = lightShow.getString ("Note");
    infoPanel->descLabel->setText (note.isEmpty() ? noDescriptionText : note, true);

    // Undo and redo reload the list while another view may be shown: the timeline and the
    // players then belong to that view (the song editor's light show, the set player's song)
    // and must not take this list's light show and trims.
    if (!isVisible())
        return;

    Timeline::loadLightShow (id, false);
    // The trims are worked out against the length of the audio file that the timeline holds, then
    // applied to both players.
    const auto trims = lightShow.getTrims (Timeline::getFileLength());
    FilePlayerProcessor::reloadBoth (trims.start, trims.end);
}

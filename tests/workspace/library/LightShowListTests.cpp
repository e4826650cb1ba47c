// The light-show list of a track: its rows, its buttons and the click track.
#include "TrackFixture.h"
#include "Waiting.h"

#include "datastore/AudioFileModel.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"
#include "datastore/TrackImport.h"
#include "settings/Settings.h"
#include "workspace/library/LightShowList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Each test starts with one imported track "Intro", whose id is kept, and a fresh list.
class LightShowListTest : public TrackFixture
{
protected:
    void SetUp() override
    {
        const auto source = writeWav ("Gig/Intro.wav");
        importAudioFileBatch ({source.getFullPathName()});
        trackId = std::stoi (rows ("SELECT AudioFileID FROM AudioFiles WHERE Name='Intro'")[0][0]);
        list = std::make_unique<LightShowList>();
    }

    void TearDown() override { list.reset(); }

    static void pump() { pumpPostedMessages(); }

    void show()
    {
        // Shows the track's light shows, then pumps so that posted updates reach the list.
        LightShowList::showTrack (trackId);
        pump();
    }

    int addLightShow (const juce::String& name)
    {
        LightShowModel lightShow;
        // Returns the new light show's id.
        lightShow.create (trackId, name, {}, {}, 120.0f);
        return lightShow.getId();
    }

    void click (juce::Button* button)
    {
        // Clears the recorded dialogs first, so dialogs.titles() afterwards lists only this
        // click's windows.
        dialogs.clear();
        list->buttonClicked (button);
        pump();
    }

    // Answers the next name window with the text and OK, keeping what it was opened with.
    void answerName (const juce::String& text, juce::String* prefilled = nullptr)
    {
        dialogs.answerAlert (
            [text, prefilled] (Dialogs::AlertRequest& request)
            {
                // Copies the text the window opened with before overwriting it; returning 1 takes
                // the OK button.
                if (prefilled != nullptr)
                    *prefilled = request.textFields.at (0).text;
                request.textFields.at (0).text = text;
                return 1;
            });
    }

    std::vector<juce::String> names() const { return list->lsList->names; }

    juce::ScopedJuceInitialiser_GUI gui;
    int trackId = 0;
    std::unique_ptr<LightShowList> list;
};
} // namespace

TEST_F (LightShowListTest, ReloadKeepsTheSelectedNameElseTheLastRowOfThatNameElseRowZero)
{
    // Rows: 0 "Default lightshow", 1 "Acoustic", 2 "Encore", 3 "Acoustic".
    addLightShow ("Acoustic");
    addLightShow ("Encore");
    addLightShow ("Acoustic");
    show();
    list->lsList->selectRow (1); // the first "Acoustic"

    struct Case
    {
        juce::String selectName;
        int row;
    };
    // Trace from row 1: an empty name keeps "Acoustic", found last at row 3; "Encore" gives 2; an
    // empty name again keeps "Encore", still 2; "nothing" is not found, so 0.
    for (auto c : {Case{{}, 3}, Case{"Encore", 2}, Case{{}, 2}, Case{"nothing", 0}})
    {
        list->reloadLightShows (c.selectName);
        pump();
        EXPECT_EQ (list->lsList->getSelectedRow(), c.row) << c.selectName;
    }
    EXPECT_EQ (names(), (std::vector<juce::String>{"Default lightshow", "Acoustic", "Encore", "Acoustic"}));
}

TEST_F (LightShowListTest, NewNeedsATrackAndANameAndSelectsTheNewLightShow)
{
    click (lsNewButton);
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("No song loaded"));
    // Without a shown track, only the error window appears.
    EXPECT_EQ (dialogs.shown()[0].message, "Please double-click a song in the Track Library first");

    addLightShow ("Acoustic");
    show();

    answerName ("");
    click (lsNewButton);
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Enter the new lightshow name:", "Invalid lightshow name"}));
    // An empty name brings an error after the name window and adds no row, leaving the default
    // plus "Acoustic".
    EXPECT_EQ (names().size(), 2u);

    answerName ("Encore");
    click (lsNewButton);
    EXPECT_EQ (names(), (std::vector<juce::String>{"Default lightshow", "Acoustic", "Encore"}));
    EXPECT_EQ (list->lsList->getSelectedName(), "Encore");
    // The new light show has no description, so the label shows its placeholder.
    EXPECT_EQ (list->infoPanel->descLabel->getText(), "<double-click to enter a description>");
}

TEST_F (LightShowListTest, CopyIsPrefilledWithCopyAndTakesTheDescriptionItselfNotTheBoxsPlaceholder)
{
    show();
    juce::String prefilled;
    answerName ("Default lightshow (copy)", &prefilled);
    click (lsCopyButton);

    // The name window opens with the selected name plus " (copy)".
    EXPECT_EQ (prefilled, "Default lightshow (copy)");
    EXPECT_EQ (list->lsList->getSelectedName(), "Default lightshow (copy)");
    EXPECT_EQ (list->infoPanel->descLabel->getText(), "<double-click to enter a description>");

    // A temporary model for the new id stores a Note directly in the database.
    LightShowModel (addLightShow ("Described")).setString ("Note", "Verse in blue");
    LightShowList::showTrack (trackId);
    list->lsList->selectRow (list->lsList->getNumRows() - 1);
    pump();
    answerName ("Described (copy)");
    click (lsCopyButton);

    // The copy takes the stored Note: empty for the default light show, not the placeholder text
    // the label showed.
    EXPECT_EQ (rows ("SELECT Name, Note FROM LightShows WHERE Name LIKE '%(copy)' ORDER BY Name"),
               (Rows{{"Default lightshow (copy)", ""}, {"Described (copy)", "Verse in blue"}}));
}

TEST_F (LightShowListTest, DeleteRefusesTheOnlyLightShowAndAsksWithTheShowsThatUseIt)
{
    show();
    // With only one light show, deleting is refused outright.
    click (lsDeleteButton);
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("Cannot delete!"));
    EXPECT_EQ (dialogs.shown()[0].message, "Each song must have at least one lightshow");

    struct Case
    {
        int uses;
        juce::String question;
    };
    for (const auto& c : {Case{0, "This lightshow is not used in any shows. Do you want to delete it?"},
                          Case{2, "This lightshow is used in 2 shows!\n\nDo you really want to delete it?"}})
    {
        const int id = addLightShow ("Spare");
        // Each pass adds a show containing the light show, so the question counts the shows that
        // use it.
        for (int i = 0; i < c.uses; ++i)
        {
            SetModel set;
            set.create ("Show " + juce::String (i), {});
            set.insertElement (id, 0, false, false, 0);
        }
        list->reloadLightShows ("Spare");
        pump();

        click (lsDeleteButton);
        // A single question window appears, titled with a trailing space; afterwards only the
        // default row is left, and it is selected.
        ASSERT_EQ (dialogs.shown().size(), 1u);
        EXPECT_EQ (dialogs.shown()[0].title, "Delete ");
        EXPECT_EQ (dialogs.shown()[0].message, c.question);
        EXPECT_EQ (dialogs.shown()[0].buttons, juce::StringArray ({"Yes", "No"}));
        EXPECT_EQ (names(), std::vector<juce::String>{"Default lightshow"});
        EXPECT_EQ (list->lsList->getSelectedRow(), 0);
    }
}

TEST_F (LightShowListTest, ClearedTrackIsForgottenSoNewCreatesNothing)
{
    show();
    // Clearing forgets the track: New reports no song and creates no row, and the click button is
    // disabled.
    list->clearTrack();

    answerName ("Stale");
    click (lsNewButton);
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("No song loaded"));
    EXPECT_EQ (rows ("SELECT COUNT(*) FROM LightShows WHERE Name='Stale'"), (Rows{{"0"}}));
    EXPECT_FALSE (list->clickTrackButton->isEnabled());
}

TEST_F (LightShowListTest, NewClickReplacesTheOldOnlyOnceItIsImportedAndTheChooserRemembersTheFile)
{
    const auto oldClick = writeWav ("Gig/Intro click.wav");
    AudioFileModel().importClickTrack (trackId, oldClick.getFullPathName());
    // The existing click row is the only one with MainAudioFileID above zero; its id owns one
    // light show.
    const auto oldRow = rows ("SELECT AudioFileID, Path FROM AudioFiles WHERE MainAudioFileID>0");
    ASSERT_EQ (oldRow.size(), 1u);
    show();

    const auto unreadable = sources.getChildFile ("Gig/notes.txt");
    unreadable.replaceWithText ("not audio");
    const auto newClick = writeWav ("Other/Beat.wav");

    struct Case
    {
        juce::Array<juce::File> chosen;
        bool replaced;
    };
    // A cancelled chooser, then an unreadable text file, then a WAV: only the WAV replaces the
    // click, removes the old click file from media and leaves the old row with no light shows.
    for (const auto& c : {Case{{}, false}, Case{{unreadable}, false}, Case{{newClick}, true}})
    {
        dialogs.answerYesNoCancel (1); // "Select new click"
        dialogs.answerChooser (c.chosen);
        click (list->clickTrackButton);

        const auto clicks = rows ("SELECT Path FROM AudioFiles WHERE MainAudioFileID>0");
        EXPECT_EQ (clicks, (Rows{{c.replaced ? "Other/Beat.wav" : "Gig/Intro click.wav"}}));
        EXPECT_EQ (mediaFile ("Gig/Intro click.wav").existsAsFile(), !c.replaced);
        EXPECT_EQ (rows ("SELECT COUNT(*) FROM LightShows WHERE AudioFileID=" + oldRow[0][0]),
                   (Rows{{c.replaced ? "0" : "1"}}));
        // The chooser folder setting holds the chosen file's full path even when the import
        // failed.
        if (!c.chosen.isEmpty())
            EXPECT_EQ (userSettings().getValue ("clickChooserDir"), c.chosen[0].getFullPathName());
    }
}

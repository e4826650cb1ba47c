// The set player's panels and the set timeline's component over a small library, without a
// window or players: layout, drops, the memo panel's texts and the song boxes' hit areas.
#include "TrackFixture.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetElementModel.h"
#include "datastore/SetModel.h"
#include "look/Palette.h"
#include "settings/Settings.h"
#include "workspace/setplayer/LightshowObj.h"
#include "workspace/setplayer/SetMemoPanel.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetTimeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class SetPlayerPanelsTest : public TrackFixture
{
protected:
    void SetUp() override { show.create ("Friday", "Club"); }

    // A track of that length whose file is there, with one light show; its id.
    int addSongTrack (const std::string& name, double seconds)
    {
        const int trackId = addTrack (name);
        runSql (dbFile, "UPDATE AudioFiles SET LengthSecs=" + std::to_string (seconds) +
                            " WHERE AudioFileID=" + std::to_string (trackId));
        mediaFile ("Folder/" + juce::String (name) + ".wav").create();
        LightShowModel lights;
        lights.create (trackId, "Default lightshow", "", "", 120.0f);
        return trackId;
    }

    void addSongs (int count, double seconds)
    {
        for (int i = 0; i < count; ++i)
        {
            const int trackId = addSongTrack ("Song " + std::to_string (show.getElements().size()), seconds);
            show.insertElement (AudioFileModel (trackId).getLightShows()[0].getId(), (int)show.getElements().size(),
                                false, false, 0);
        }
    }

    std::vector<juce::String> songNames() const
    {
        std::vector<juce::String> names;
        for (int i = 0; i < player->timeline->getNumElements(); ++i)
            names.push_back (player->timeline->getElement (i)->displayName);
        return names;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    SetModel show;
    std::unique_ptr<SetPlayer> player = std::make_unique<SetPlayer>();
    SetTimeline& timeline = *player->timeline;
    SetMemoPanel& memo = *player->vertPanel->memoPanel;
};
} // namespace

TEST_F (SetPlayerPanelsTest, GridOfTwelveSongsInEightHundredByFourHundredIsFiveColumnsOfThreeRows)
{
    addSongs (12, 100.0);
    SetPlayer::loadSet (show.getId());
    timeline.setSize (800, 400);
    timeline.setGridMode (true);

    // Cells of 158 x 130 from (4, 8), each box 4 pixels in and 8 smaller.
    EXPECT_EQ (timeline.getElement (0)->getBounds(), juce::Rectangle<int> (8, 8, 150, 122));
    EXPECT_EQ (timeline.getElement (4)->getBounds(), juce::Rectangle<int> (8 + 4 * 158, 8, 150, 122));
    EXPECT_EQ (timeline.getElement (5)->getBounds(), juce::Rectangle<int> (8, 138, 150, 122));
    EXPECT_EQ (timeline.getElement (11)->getBounds(), juce::Rectangle<int> (8 + 158, 268, 150, 122));
    EXPECT_FALSE (timeline.getRuler().isVisible());
    EXPECT_EQ (rows ("SELECT Type FROM Sets"), (Rows{{"1"}}));
}

TEST_F (SetPlayerPanelsTest, TimelineColumnStacksTheSongsByTheirLengthsBesideTheRuler)
{
    addSongs (3, 100.0);
    SetPlayer::loadSet (show.getId());
    timeline.setSize (500, 308); // 300 pixels for the 300 s of the show

    const int x = timeline.rulerWidth + 8;
    const int width = 500 - (500 - timeline.rulerWidth) / 15 - timeline.rulerWidth - 16;
    EXPECT_EQ (timeline.getElement (0)->getBounds(), juce::Rectangle<int> (x, 4, width, 100));
    EXPECT_EQ (timeline.getElement (2)->getBounds(), juce::Rectangle<int> (x, 204, width, 100));
    EXPECT_EQ (timeline.getRuler().getBounds(), juce::Rectangle<int> (4, 4, timeline.rulerWidth, 308 - 16));
    EXPECT_EQ (timeline.getRuler().rulerEnd, 300.0);
}

TEST_F (SetPlayerPanelsTest, ThreeTracksDroppedAtPositionTwoLandAtTwoThreeAndFourInReverse)
{
    addSongs (3, 100.0);
    SetPlayer::loadSet (show.getId());
    const std::vector<int> dropped{addSongTrack ("A", 50.0), addSongTrack ("B", 50.0), addSongTrack ("C", 50.0)};

    timeline.insertIndex = 2;
    timeline.songsDropped (dropped);

    EXPECT_EQ (songNames(), (std::vector<juce::String>{"Song 0", "Song 1", "C", "B", "A", "Song 2"}));
    EXPECT_EQ (rows ("SELECT a.Name FROM SetElements e JOIN LightShows l USING (LightShowID) "
                     "JOIN AudioFiles a ON a.AudioFileID = l.AudioFileID ORDER BY e.PlayOrder"),
               (Rows{{"Song 0"}, {"Song 1"}, {"C"}, {"B"}, {"A"}, {"Song 2"}}));
    // The song that was loaded stays the loaded one.
    EXPECT_EQ (timeline.loadedIndex(), 0);
}

TEST_F (SetPlayerPanelsTest, DropWithoutAShowWarnsAndChangesNothing)
{
    const int track = addSongTrack ("A", 50.0);
    const auto before = dumpLibrary();

    timeline.songsDropped ({track});

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "No show loaded");
    EXPECT_EQ (dialogs.shown()[0].message, "Select a show in the 'Show Library' first.");
    EXPECT_EQ (dumpLibrary(), before);
}

TEST_F (SetPlayerPanelsTest, SummaryNamesTheShowItsSongsTotalTimeAndFinish)
{
    // Twelve songs, 1 h 5 min 30 s in all, at 21:00 with nothing played.
    addSongs (11, 330.0);
    addSongs (1, 300.0);
    timeline.timeOfDay = [] { return 21 * 3600; };
    SetPlayer::loadSet (show.getId());

    EXPECT_EQ (memo.summaryLabel.getText(), "Friday (12 songs)\nTotal time: 1:05:30\nEstimate finish: 22:05");

    SetPlayer::unloadSet();
    EXPECT_EQ (memo.summaryLabel.getText(), "");
    EXPECT_EQ (memo.memoLabel.getText(), "- no show loaded -");
}

TEST_F (SetPlayerPanelsTest, MemoSentWithNoShowLoadedGivesWayAtTheNextTick)
{
    memo.setSize (600, 400);
    const auto font = arialFont (memoFontSize).boldened();
    const int width = font.getStringWidth ("- no show loaded -");

    // Memos narrower and wider than the text that replaces it, and one in the other font: the
    // label takes the width of its new text at once, centred.
    for (auto* shown : {"Hi", "Verse one, the whole of it, sung slowly", "[LEFT]C   G\nla la"})
    {
        SetPlayer::showMemoText (shown);
        EXPECT_NE (memo.memoLabel.getText(), "- no show loaded -");
        memo.timerCallback();
        EXPECT_EQ (memo.memoLabel.getText(), "- no show loaded -");
        EXPECT_EQ (memo.memoLabel.getFont().getTypefaceName(), arialFaceName()) << shown;
        EXPECT_TRUE (memo.memoLabel.getFont().isBold()) << shown;
        EXPECT_EQ (memo.memoLabel.getWidth(), width + 10) << shown;
        EXPECT_EQ (memo.memoLabel.getX(), 300 - width / 2) << shown;
    }
}

TEST_F (SetPlayerPanelsTest, LeftMarkerLeftAlignsWhatFollowsItInTheMonospacedFont)
{
    struct Case
    {
        const char* memo;
        const char* shown;
        bool left;
    };
    const Case cases[] = {
        {"[LEFT]Line one\nLine two", "Line one\nLine two", true},
        {"Intro [LEFT]Verse", "Verse", true},
        {"All together now", "All together now", false},
    };
    memo.setSize (600, 400);
    for (const auto& c : cases)
    {
        SetPlayer::showMemoText (c.memo);
        EXPECT_EQ (memo.memoLabel.getText(), c.shown) << c.memo;
        const auto font = memo.memoLabel.getFont();
        if (c.left)
        {
            EXPECT_EQ (memo.memoLabel.getJustificationType(), juce::Justification::centredLeft) << c.memo;
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName()) << c.memo;
            EXPECT_FALSE (font.isBold()) << c.memo;
        }
        else
        {
            EXPECT_EQ (memo.memoLabel.getJustificationType(), juce::Justification::centred) << c.memo;
            EXPECT_EQ (font.getTypefaceName(), arialFaceName()) << c.memo;
            EXPECT_TRUE (font.isBold()) << c.memo;
        }
        // The label is as wide as its widest line, centred while it fits.
        int widest = 0;
        for (auto& line : juce::StringArray::fromLines (c.shown))
            widest = std::max (widest, font.getStringWidth (line));
        EXPECT_EQ (memo.memoLabel.getWidth(), widest + 10) << c.memo;
        EXPECT_EQ (memo.memoLabel.getX(), 300 - widest / 2) << c.memo;
    }
}

TEST_F (SetPlayerPanelsTest, OptionIconsAreHitAtTheirEdgesAndWrittenToTheRow)
{
    addSongs (1, 100.0);
    const int id = show.getElements()[0].getId();
    LightshowObj song (id, show.getElements()[0].getInt ("LightShowID"));
    const int w = 200, h = 100;

    struct Case
    {
        int x, y;
        const char* toggled; // "AutoStart", "Loop" or none
    };
    const Case cases[] = {
        {4, h - 28, "AutoStart"},  {27, h - 5, "AutoStart"}, {3, h - 28, nullptr},     {28, h - 28, nullptr},
        {4, h - 29, nullptr},      {4, h - 4, nullptr},      {w - 28, h - 28, "Loop"}, {w - 5, h - 5, "Loop"},
        {w - 29, h - 28, nullptr}, {w - 4, h - 28, nullptr}, {100, h - 10, nullptr},
    };
    for (const auto& c : cases)
    {
        const bool autoStart = song.autoStart, loop = song.loop;
        EXPECT_EQ (song.toggleOptionAt (c.x, c.y, w, h), c.toggled != nullptr) << c.x << "," << c.y;
        const bool wantAutoStart = c.toggled != nullptr && juce::String (c.toggled) == "AutoStart";
        const bool wantLoop = c.toggled != nullptr && juce::String (c.toggled) == "Loop";
        EXPECT_EQ (song.autoStart, autoStart != wantAutoStart) << c.x << "," << c.y;
        EXPECT_EQ (song.loop, loop != wantLoop) << c.x << "," << c.y;
        EXPECT_EQ (SetElementModel (id).getInt ("AutoStart"), song.autoStart ? 1 : 0);
        EXPECT_EQ (SetElementModel (id).getInt ("Loop"), song.loop ? 1 : 0);
    }
}

TEST_F (SetPlayerPanelsTest, SongBoxContainsPointsPastItsLeftEdgeUpToItsRightAndBottomEdges)
{
    LightshowObj song (SetSong{});
    song.setBounds (10, 20, 100, 50);
    struct Case
    {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{10, 30, false}, {11, 30, true}, {110, 30, true}, {111, 30, false},
                          {50, 20, true},  {50, 70, true}, {50, 19, false}, {50, 71, false}};
    for (const auto& c : cases)
        EXPECT_EQ (song.containsPoint (c.x, c.y), c.inside) << c.x << "," << c.y;

    // While it moves, the place it is going to counts.
    juce::Desktop::getInstance().getAnimator().animateComponent (&song, {300, 20, 100, 50}, 1.0f, 150, false, 0.0, 0.0);
    EXPECT_TRUE (song.containsPoint (350, 30));
    EXPECT_FALSE (song.containsPoint (50, 30));
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&song, false);
}

TEST_F (SetPlayerPanelsTest, PlayOnAnEmptyShowDoesNothingAndTheButtonKeepsItsText)
{
    SetPlayer::loadSet (show.getId());
    ASSERT_EQ (timeline.getNumElements(), 0);
    auto& holder = *player->holder;

    holder.buttonClicked (holder.playButton);
    EXPECT_EQ (holder.playButton->getButtonText(), "Play");
    holder.buttonClicked (holder.nextButton);
    EXPECT_EQ (timeline.queuedIndex(), -1);
}

TEST_F (SetPlayerPanelsTest, HolderShorterThanTheToolbarGivesItTheWholeHeight)
{
    auto& holder = *player->holder;
    holder.setSize (300, 50);
    EXPECT_EQ (holder.toolbar.getBounds(), juce::Rectangle<int> (0, 0, 300, 50));
    EXPECT_EQ (timeline.getHeight(), 0);
    holder.setSize (300, 500);
    EXPECT_EQ (holder.toolbar.getBounds(), juce::Rectangle<int> (0, 430, 300, 70));
    EXPECT_EQ (timeline.getBounds(), juce::Rectangle<int> (0, 0, 300, 430));
}

namespace
{
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, int clicks = 1, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, p.toFloat(), now, clicks, false);
}

// A point inside song i's box, `dy` pixels below its top (negative: above its bottom).
juce::Point<int> inSong (const SetTimeline& timeline, int i, int dy)
{
    const auto b = timeline.getElement (i)->getBounds();
    return {b.getX() + b.getWidth() / 2, dy >= 0 ? b.getY() + dy : b.getBottom() + dy};
}

std::vector<int> selectedSongs (const SetTimeline& timeline)
{
    std::vector<int> selected;
    for (int i = 0; i < timeline.getNumElements(); ++i)
        if (timeline.getElement (i)->selected)
            selected.push_back (i);
    return selected;
}
} // namespace

TEST_F (SetPlayerPanelsTest, DoubleClickOnALoopIconTogglesItAndDeselectsOnlyTheSongsAboveIt)
{
    addSongs (4, 100.0);
    SetPlayer::loadSet (show.getId());
    timeline.setSize (500, 408);
    for (int i : {0, 1, 3})
        timeline.mouseDown (mouseAt (timeline, inSong (timeline, i, 10), 1, juce::ModifierKeys::shiftModifier));
    ASSERT_EQ (selectedSongs (timeline), (std::vector<int>{0, 1, 3}));

    const auto b = timeline.getElement (2)->getBounds();
    timeline.mouseDoubleClick (mouseAt (timeline, {b.getRight() - 10, b.getBottom() - 10}, 2));

    EXPECT_TRUE (timeline.getElement (2)->loop);
    EXPECT_EQ (SetElementModel (show.getElements()[2].getId()).getInt ("Loop"), 1);
    EXPECT_EQ (selectedSongs (timeline), (std::vector<int>{3}));
    EXPECT_EQ (timeline.loadedIndex(), 0);

    // In the grid the same place only selects that song and cues it; with nothing playing it
    // is loaded at once.
    timeline.setGridMode (true);
    const auto g = timeline.getElement (2)->getBounds();
    timeline.mouseDoubleClick (mouseAt (timeline, {g.getRight() - 10, g.getBottom() - 10}, 2));
    EXPECT_TRUE (timeline.getElement (2)->loop);
    EXPECT_EQ (selectedSongs (timeline), (std::vector<int>{2}));
    EXPECT_EQ (timeline.loadedIndex(), 2);
}

TEST_F (SetPlayerPanelsTest, BlockOfTwoSongsDraggedOntoASongAboveStartsAtItsPlaceAndIsSavedOnRelease)
{
    addSongs (5, 100.0);
    SetPlayer::loadSet (show.getId());
    timeline.setSize (500, 508);
    const auto firstId = show.getElements()[0].getId();
    KeDatabase::getInstance()->clearUndoHistory();

    timeline.mouseDown (mouseAt (timeline, inSong (timeline, 3, 10)));
    timeline.mouseDown (mouseAt (timeline, inSong (timeline, 4, 10), 1, juce::ModifierKeys::shiftModifier));
    timeline.mouseDrag (mouseAt (timeline, inSong (timeline, 1, 10)));
    EXPECT_EQ (songNames(), (std::vector<juce::String>{"Song 0", "Song 3", "Song 4", "Song 1", "Song 2"}));
    EXPECT_EQ (selectedSongs (timeline), (std::vector<int>{1, 2}));
    EXPECT_EQ (rows ("SELECT PlayOrder FROM SetElements WHERE SetElementID=" + std::to_string (firstId + 3)),
               (Rows{{"3"}})); // nothing written while dragging

    timeline.mouseUp (mouseAt (timeline, inSong (timeline, 1, 10)));
    EXPECT_EQ (rows ("SELECT a.Name FROM SetElements e JOIN LightShows l USING (LightShowID) "
                     "JOIN AudioFiles a ON a.AudioFileID = l.AudioFileID ORDER BY e.PlayOrder"),
               (Rows{{"Song 0"}, {"Song 3"}, {"Song 4"}, {"Song 1"}, {"Song 2"}}));
    EXPECT_EQ (programRows ("SELECT DISTINCT Desc FROM UndoStack WHERE Desc IS NOT NULL"), (Rows{{"Set Edited"}}));
}

TEST_F (SetPlayerPanelsTest, AutoZoomOntoTheFirstSongAnimatesToFiveSongLengthsAndWaitsOutTheGrid)
{
    addSongs (10, 200.0);
    SetPlayer::loadSet (show.getId());
    timeline.setSize (500, 608);
    timeline.toggleAutoZoom();
    EXPECT_TRUE (userSettings().getBoolValue ("autoZoom", false));

    timeline.zoomToElement (0);
    EXPECT_TRUE (timeline.zoomAnimating);
    // Half-way at each step, from the 0 to 1800 s of a fresh load.
    timeline.timerCallback();
    EXPECT_DOUBLE_EQ (timeline.visibleEnd(), 1400.0);

    // In the grid the animation waits, and goes on once the grid is left.
    timeline.setGridMode (true);
    timeline.timerCallback();
    EXPECT_DOUBLE_EQ (timeline.visibleEnd(), 1400.0);
    timeline.setGridMode (false);

    for (int step = 0; step < 100 && timeline.zoomAnimating; ++step)
        timeline.timerCallback();
    EXPECT_FALSE (timeline.zoomAnimating);
    EXPECT_EQ (timeline.visibleStart(), 0.0);
    EXPECT_EQ (timeline.visibleEnd(), 1000.0);
    EXPECT_EQ (timeline.getRuler().rulerEnd, 1000.0);
    // Five of the ten boxes fill the column's 600 pixels; the sixth starts at its bottom.
    EXPECT_EQ (timeline.getElement (4)->getY(), 4 + 480);
    EXPECT_EQ (timeline.getElement (4)->getHeight(), 120);
    EXPECT_EQ (timeline.getElement (5)->getY(), 4 + 600);
}

TEST_F (SetPlayerPanelsTest, ArrowKeysAreConsumedAndReturnAndDeleteAreLeftToOthers)
{
    addSongs (3, 100.0);
    SetPlayer::loadSet (show.getId());
    KeDatabase::getInstance()->clearUndoHistory();
    const auto altUp = juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0);

    // The loaded first song is selected: alt + up moves nothing and saves nothing.
    EXPECT_TRUE (timeline.keyPressed (altUp, &timeline));
    EXPECT_EQ (songNames(), (std::vector<juce::String>{"Song 0", "Song 1", "Song 2"}));
    EXPECT_TRUE (programRows ("SELECT Desc FROM UndoStack WHERE Desc IS NOT NULL").empty());

    EXPECT_TRUE (timeline.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &timeline));
    EXPECT_EQ (selectedSongs (timeline), (std::vector<int>{1}));
    EXPECT_TRUE (timeline.keyPressed (altUp, &timeline));
    EXPECT_EQ (songNames(), (std::vector<juce::String>{"Song 1", "Song 0", "Song 2"}));
    EXPECT_EQ (programRows ("SELECT DISTINCT Desc FROM UndoStack WHERE Desc IS NOT NULL"), (Rows{{"Set Edited"}}));

    // Return cues the selected song (loaded at once with nothing playing) and is not consumed.
    EXPECT_FALSE (timeline.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &timeline));
    EXPECT_EQ (timeline.loadedIndex(), 0);
    EXPECT_EQ (timeline.getElement (0)->displayName, "Song 1");
    EXPECT_FALSE (timeline.keyPressed (juce::KeyPress ('x'), &timeline));
}

// The ruler's last label lies on the ruler's bottom edge when the show ends on a labelled
// time, and past it when the show ends a little before one: the first is drawn whole inside
// the ruler, as the first label is at the top, the second not at all.
TEST_F (SetPlayerPanelsTest, TheRulersLabelsAreDrawnWholeInsideIt)
{
    for (const double end : {600.0, 590.0}) // a label every 60 s
    {
        SetTimeRuler ruler;
        ruler.setSize (80, 500);
        ruler.rulerStart = 0.0;
        ruler.rulerEnd = end;

        // Drawn with room around it: what falls outside the ruler shows there.
        constexpr int margin = 20;
        juce::Image image (juce::Image::RGB, ruler.getWidth(), ruler.getHeight() + 2 * margin, true);
        {
            juce::Graphics g (image);
            g.setOrigin (0, margin);
            ruler.paint (g);
        }
        // The labels' column, left of the ticks: nothing outside the ruler, and nothing below
        // the label of the last labelled time within the show.
        const double lastLabel = std::floor (end / 60.0) * 60.0;
        const int lastLabelBottom = std::min (ruler.getHeight(), (int)(lastLabel / end * ruler.getHeight()) + 11);
        const auto fill = image.getPixelAt (0, 0);
        int outside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            if (y < margin || y >= margin + lastLabelBottom)
                for (int x = 0; x < image.getWidth() - 8; ++x)
                    outside += image.getPixelAt (x, y) != fill ? 1 : 0;
        EXPECT_EQ (outside, 0) << "a show of " << end << " s";
    }
}

// A song whose file is missing is told by its name's colour: that name must read on its box
// in every song colour, selected or not.
TEST_F (SetPlayerPanelsTest, AMissingSongsNameReadsOnItsBox)
{
    for (const bool selected : {false, true})
        for (int colour = 0; colour <= 4; ++colour)
        {
            SetSong missing;
            missing.displayName = "Missing Song";
            missing.folder = "Club";
            missing.fileExists = false;
            missing.colour = colour;
            missing.selected = selected;
            LightshowObj box (missing);
            box.setSize (200, 60);

            juce::Image image (juce::Image::RGB, box.getWidth(), box.getHeight(), true);
            {
                juce::Graphics g (image);
                g.fillAll (guiShadeDarker); // the set timeline under it
                box.paintEntireComponent (g, false);
            }
            // The box left of the text, and the best contrast the text reaches on it, between
            // the option icons and inside the outline.
            const auto under = image.getPixelAt (4, 29);
            float best = 1.0f;
            for (int y = 3; y < 55; ++y)
                for (int x = 32; x < 168; ++x)
                    best = std::max (best, contrastRatio (image.getPixelAt (x, y), under));
            EXPECT_GE (best, 4.5f) << "colour " << colour << (selected ? ", selected" : "");
        }
}

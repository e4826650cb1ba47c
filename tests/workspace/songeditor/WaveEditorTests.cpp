// The waveform editor and the timeline panel: painting into an image, the light show's
// objects from the library, the overlay and the timeline's operations.
#include "LibraryFixture.h"
#include "WaveformTestSupport.h"

#include "datastore/LightShowModel.h"
#include "look/Palette.h"
#include "settings/AudioFormats.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"
#include "workspace/songeditor/StopConfirm.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

namespace
{
// Each test starts from a fresh library holding one show and a Timeline sized so its waveform
// editor is 1000 x 300. Tests reach the editor through the Timeline's static calls or through the
// editor's public fields.
class WaveEditorTest : public LibraryFixture
{
protected:
    WaveEditorTest() { registerAudioFormats (audioFormatManager); }

    void SetUp() override
    {
        openFreshLibrary();
        show.create (addTrack ("Opener"), "Main", "Show A", "", 120.0f);
        // The 1008 x 308 size leaves a 4-pixel border on each side, which puts the editor at (4,
        // 4, 1000, 300).
        timeline.setSize (1008, 308); // an editor of 1000 x 300
    }

    WaveEditor& editor() { return *timeline.waveEditor; }

    juce::Image paintEditor()
    {
        // An image needs at least one pixel each way, so a zero-width editor still paints into a
        // 1-pixel image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, editor().getWidth()), juce::jmax (1, editor().getHeight()),
                           true);
        juce::Graphics g (image);
        editor().paint (g);
        return image;
    }

    // Members are built in the order they are declared and destroyed in reverse. The JUCE GUI
    // therefore exists before the Timeline is built and outlives it.
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryFolder temporary;
    LightShowModel show;
    Timeline timeline;
};

float brightness (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness();
}
} // namespace

TEST_F (WaveEditorTest, TimelineIsTheProcessWideInstanceWhileItLivesAndHoldsItsEditorInside)
{
    EXPECT_EQ (timelineInstance, &timeline);
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (4, 4, 1000, 300));
    EXPECT_EQ (Timeline::getCurrentLightShowId(), -1);
    EXPECT_TRUE (timeline.getWantsKeyboardFocus());
    {
        Timeline other;
        // The Timeline built last becomes the process-wide instance. When it is destroyed, the
        // pointer becomes null and is not handed back to the fixture's Timeline.
        EXPECT_EQ (timelineInstance, &other);
    }
    EXPECT_EQ (timelineInstance, nullptr);
    // With no instance, the static queries fall back to read-only with no overlay shown.
    EXPECT_TRUE (Timeline::isReadOnly());
    EXPECT_FALSE (Timeline::isStopConfirmShown());
}

TEST_F (WaveEditorTest, LightShowBecomesCuesThenEachMemoAfterItsCountIns)
{
    show.addCue ("Wash", "Red", 2.0f, 0.0f, 0.5f, 0.0f);
    show.addCue ("Wash", "Blue", 1.0f, 4.0f, 0.0f, 1.0f);
    show.addMemo ("Verse", "All the words", 8.0f, 2, -1, -1, 4.0f);

    Timeline::loadLightShow (show.getId(), false);
    EXPECT_EQ (Timeline::getCurrentLightShowId(), show.getId());

    auto& objects = editor().objects;
    ASSERT_EQ (objects.size(), 5);
    // Blue, though added second, has the earlier time, so the objects come out ordered by time.
    EXPECT_EQ (objects[0]->presetName, "Blue");
    EXPECT_EQ (objects[1]->presetName, "Red");

    auto* first = dynamic_cast<TimelineCountIn*> (objects[2]);
    auto* second = dynamic_cast<TimelineCountIn*> (objects[3]);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // Two count-ins lead up to the memo at 8.0, each half a second long: 8.0 − 2 × 0.5 = 7.0 and
    // 7.5. Each count-in's text shows the counts still to come, then a blank line, then the memo's
    // words.
    EXPECT_DOUBLE_EQ (first->time, 7.0);
    EXPECT_DOUBLE_EQ (first->length, 0.5);
    EXPECT_EQ (first->text, "2    1    \n\nAll the words");
    EXPECT_DOUBLE_EQ (second->time, 7.5);
    EXPECT_EQ (second->text, "1    \n\nAll the words");
    EXPECT_EQ (objects[4]->getObjectType(), TimelineObj::memoType);
    // The load must not raise any dialog.
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (WaveEditorTest, RebuildAfterSavingACopiedMemoSelectsTheCopyNotTheCountIns)
{
    show.addMemo ("Verse", "", 8.0f, 2, -1, -1, 4.0f);
    Timeline::loadLightShow (show.getId(), false);

    // The copy has two count-ins of its own, which the rebuild adds before 20 s.
    auto* copy = new TimelineMemo (show.getId(), 0, "Verse", "", 2, -1, -1, 20.0, 4.0);
    copy->selected = true;
    editor().objects.add (copy);
    copy->saveToDatabase();
    Timeline::refresh();

    const auto memos = Timeline::getSelectedMemos();
    ASSERT_EQ (memos.size(), 1u);
    EXPECT_EQ (memos[0].getFloat ("MemoTime"), 20.0f);
    // After the rebuild, only the memo at 20 s is selected. Its count-ins and the original memo
    // are not.
    for (auto* object : editor().objects)
        EXPECT_EQ (object->selected, object->getObjectType() == TimelineObj::memoType && object->time == 20.0)
            << "type " << object->getObjectType() << " at " << object->time;
    EXPECT_EQ (editor().selection.size(), 1);
}

TEST_F (WaveEditorTest, SelectAllMarksEveryObjectAndTheSelectedRecordsFollowTheFlags)
{
    show.addCue ("Wash", "Red", 2.0f, 0.0f, 0.0f, 0.0f);
    show.addMemo ("Verse", "", 8.0f, 1, -1, -1, 4.0f);
    Timeline::loadLightShow (show.getId(), false);

    Timeline::selectAll();
    // Three objects: the cue, the memo's one count-in and the memo. The count-in is selected but
    // is neither a cue nor a memo record.
    EXPECT_EQ (editor().selection.size(), 3);
    EXPECT_EQ (Timeline::getSelectedCues().size(), 1u);
    EXPECT_EQ (Timeline::getSelectedMemos().size(), 1u);

    editor().objects[0]->selected = false; // the flag decides, not the selection list
    EXPECT_TRUE (Timeline::getSelectedCues().empty());
}

TEST_F (WaveEditorTest, WithoutATrackThePaneSaysSo)
{
    const auto image = paintEditor();
    // With no track, the pane is filled with the dark shade, and some text crosses its middle row
    // at y = 150.
    EXPECT_EQ (image.getPixelAt (5, 5), guiShadeDark);
    bool textDrawn = false;
    for (int x = 0; x < 1000 && !textDrawn; ++x)
        textDrawn = image.getPixelAt (x, 150) != guiShadeDark;
    EXPECT_TRUE (textDrawn);
}

TEST_F (WaveEditorTest, TrimsAreShadedAndThePlayHeadStartsAtTheTrimStart)
{
    // A 60-s track with trims 2 s and 3 s, the whole track in view at 10 px a second.
    const auto track = writeToneWav (temporary.folder.getChildFile ("Tone.wav"), 60.0, 0.1f);
    editor().setSize (600, 300);
    editor().setAudioFile (track.getFullPathName());
    runSql (dbFile, "UPDATE LightShows SET TrimStart=2, TrimEnd=3");
    Timeline::loadLightShow (show.getId(), false);
    editor().window.viewStart = 0.0;
    editor().window.viewEnd = editor().window.viewLength = 60.0;

    const auto image = paintEditor();
    // The pane is 600 pixels for 60 s, i.e. 10 px a second. The 2-s trim start is at x = 20, and
    // the 3-s trim end leaves 57 s, so it is at x = 570.
    EXPECT_EQ (editor().trimStartX, 20);
    EXPECT_EQ (editor().trimEndX, 570);
    EXPECT_EQ (editor().playHeadX, 20);

    const int y = 30; // above the quiet tone
    // Both trimmed ends are drawn darker than the kept middle. The kept middle is drawn alike
    // throughout, e.g. at x = 300 and x = 560.
    EXPECT_LT (brightness (image, 10, y), brightness (image, 300, y));
    EXPECT_LT (brightness (image, 590, y), brightness (image, 300, y));
    EXPECT_EQ (image.getPixelAt (300, y), image.getPixelAt (560, y));
}

TEST_F (WaveEditorTest, NarrowOrEmptyPaneAndUnreadableTrackPlaceEveryObjectAtADefinedPixel)
{
    for (int i = 0; i < 50; ++i)
        show.addCue ("Wash", "Red", (float)i * 0.2f, 0.0f, 0.0f, 0.0f);
    const auto unreadable = temporary.folder.getChildFile ("Broken.wav");
    unreadable.replaceWithText ("no audio here");
    editor().setAudioFile (unreadable.getFullPathName());
    Timeline::loadLightShow (show.getId(), false);

    for (int width : {0, 1000})
    {
        editor().setSize (width, 300);
        editor().layoutObjects();
        paintEditor();
        for (auto* object : editor().objects)
        {
            // Without a readable file length, every object is placed at x = 0 in row 0. This holds
            // both for no width and for the full width.
            EXPECT_EQ (object->startX, 0);
            EXPECT_EQ (dynamic_cast<TimelineCue*> (object)->row, 0);
        }
    }
}

TEST_F (WaveEditorTest, OverlayKeepsItsFirstMessageAndSitsCentredInTheWaveArea)
{
    Timeline::showStopConfirm ("Press SPACE again to stop playback!");
    // A second message while the overlay is shown does not replace the first.
    Timeline::showStopConfirm ("Something else");
    ASSERT_TRUE (Timeline::isStopConfirmShown());
    EXPECT_EQ (editor().stopConfirm->getMessage(), "Press SPACE again to stop playback!");
    // 300 high: strip 60, wave area 240; the box at most 400 x 100, centred in the wave area.
    EXPECT_EQ (editor().stopConfirm->getBounds(), juce::Rectangle<int> (300, 70, 400, 100));
    // The overlay is the editor's last child, so it is painted above everything else.
    EXPECT_EQ (editor().getIndexOfChildComponent (editor().stopConfirm.get()), editor().getNumChildComponents() - 1);

    Timeline::hideStopConfirm();
    EXPECT_FALSE (Timeline::isStopConfirmShown());
    // Hiding the overlay removes it as a child; it is not just made invisible.
    EXPECT_EQ (editor().getNumChildComponents(), 0);

    Timeline::showStopConfirm ("Press the footswitch again to stop playback!");
    EXPECT_EQ (editor().stopConfirm->getMessage(), "Press the footswitch again to stop playback!");

    editor().setSize (300, 100); // strip 20, wave area 80
    // The box is half the wave area, capped at 400 x 100. With a 1000 x 240 area the box is 400 x
    // 100 at ((1000 − 400) / 2, (240 − 100) / 2) = (300, 70). With a 300 x 80 area it is 150 x 40
    // at (75, 20).
    EXPECT_EQ (editor().stopConfirm->getBounds(), juce::Rectangle<int> (75, 20, 150, 40));
}

TEST_F (WaveEditorTest, TrimsAreStoredWithTheLightShow)
{
    const auto track = writeToneWav (temporary.folder.getChildFile ("Tone.wav"), 60.0, 0.1f);
    editor().setAudioFile (track.getFullPathName());
    Timeline::loadLightShow (show.getId(), false);

    Timeline::setTrimStart (2.5f);
    Timeline::setTrimEnd (50.0f);
    // The trim end is stored as the distance from the file's end, so 60 − 50 = 10. The trimmed
    // length is 60 − 2.5 − 10 = 47.5.
    EXPECT_EQ (rows ("SELECT TrimStart, TrimEnd FROM LightShows"), (Rows{{"2.5", "10.0"}}));
    EXPECT_FLOAT_EQ (Timeline::getTrimStart(), 2.5f);
    EXPECT_FLOAT_EQ (Timeline::getTrimmedLength(), 47.5f);
}

TEST_F (WaveEditorTest, OverviewStripFollowsItsObjectsAsIfDrawnAfresh)
{
    // The strip is kept between paints; a moved, lengthened or disabled object must show
    // exactly as in an editor that draws it for the first time.
    const auto track = writeToneWav (temporary.folder.getChildFile ("Tone.wav"), 60.0, 0.1f);
    show.addCue ("Wash", "Red", 10.0f, 0.0f, 0.0f, 0.0f);
    show.addMemo ("Verse", "", 30.0f, 0, -1, -1, 4.0f);
    editor().setAudioFile (track.getFullPathName());
    // The test waits for the cache beside the track, so the waveform is fully read before the
    // first paint.
    ASSERT_TRUE (pumpUntil ([&] { return juce::File (track.getFullPathName() + ".luxan").existsAsFile(); }));
    Timeline::loadLightShow (show.getId(), false);
    paintEditor();

    auto* cue = editor().objects[0];
    cue->time = 40.0;
    cue->length = 5.0;
    cue->enabled = false;
    // This second paint reuses the strip kept from the first paint, after the cue was moved,
    // lengthened and disabled.
    const auto kept = paintEditor();

    WaveEditor fresh;
    fresh.setSize (editor().getWidth(), editor().getHeight());
    fresh.setAudioFile (track.getFullPathName());
    fresh.lightShowId = show.getId();
    fresh.refreshFromDb (false);
    // Copying the view window makes both editors map the same seconds to the same pixels.
    fresh.window = editor().window;
    fresh.objects[0]->time = 40.0;
    fresh.objects[0]->length = 5.0;
    fresh.objects[0]->enabled = false;
    juce::Image drawnAfresh (juce::Image::ARGB, fresh.getWidth(), fresh.getHeight(), true);
    {
        juce::Graphics g (drawnAfresh);
        fresh.paint (g);
    }

    // Only the overview strip below the wave area is compared, pixel for pixel.
    const int stripTop = editor().waveHeight;
    int differing = 0;
    for (int y = stripTop; y < kept.getHeight(); ++y)
        for (int x = 0; x < kept.getWidth(); ++x)
            differing += kept.getPixelAt (x, y) != drawnAfresh.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

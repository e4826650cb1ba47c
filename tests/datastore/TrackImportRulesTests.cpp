/*
 * Tests two path rules of track import. clickTrackPathOf puts " click" before the file name's last
 * extension, adds it at the end when the name has none, ignores dots in folder names, and turns
 * backslashes into forward slashes. clickFilesWithinBatch keeps the batch entries that are the
 * click path of another entry in the same batch.
 */
#include "datastore/TrackImport.h"

#include <gtest/gtest.h>

TEST (TrackImportRules, ClickTrackLiesBesideItsFileWithClickBeforeTheExtension)
{
    struct Case
    {
        const char* source;
        const char* click;
    };

    for (auto c : {Case{"D:/Gig/Intro.wav", "D:/Gig/Intro click.wav"}, Case{"D:/Gig/Intro", "D:/Gig/Intro click"},
                   Case{"/gig/My.Song.wav", "/gig/My.Song click.wav"}, Case{"/gig.d/Intro", "/gig.d/Intro click"},
                   Case{"C:\\Gig\\Intro.flac", "C:/Gig/Intro click.flac"},
                   Case{"/gig/Don't Stop.ogg", "/gig/Don't Stop click.ogg"}})
        EXPECT_EQ (clickTrackPathOf (c.source), juce::String (c.click)) << c.source;
}

TEST (TrackImportRules, ClickFilesOfOtherFilesInTheBatchAreLeftToTheirClickStep)
{
    const juce::StringArray batch{"/gig/X click.wav", "/gig/X.wav", "/gig/Y.wav", "/other/X click.wav",
                                  "/gig/Z click.wav"};

    // "/gig/X click.wav" is kept because "/gig/X.wav" is in the batch. "/other/X click.wav" and
    // "/gig/Z click.wav" have no matching main file in the batch and are dropped.
    EXPECT_EQ (clickFilesWithinBatch (batch), juce::StringArray ({"/gig/X click.wav"}));
}

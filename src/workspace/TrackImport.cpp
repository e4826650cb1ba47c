/*
 * Pairs tracks with click tracks by file name: the click track of a path has " click" inserted
 * before its extension.
 */
#include "TrackImport.h"

namespace
{
juce::String withSlashes (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}
} // namespace

juce::String clickTrackPathOf (const juce::String& sourcePath)
{
    const auto path = withSlashes (sourcePath);
    const int separator = path.lastIndexOfChar ('/');
    const int dot = path.lastIndexOfChar ('.');

    // "C:\music\song.wav" gives "C:/music/song click.wav". A dot that lies only in a folder name,
    // as in "a.b/song", is ignored, giving "a.b/song click".
    if (dot > separator)
        return path.substring (0, dot) + " click" + path.substring (dot);

    return path + " click";
}

juce::StringArray clickFilesWithinBatch (const juce::StringArray& readablePaths)
{
    juce::StringArray normalised;
    for (auto& path : readablePaths)
        normalised.add (withSlashes (path));

    juce::StringArray clickFiles;
    for (auto& path : normalised)
    {
        const auto click = clickTrackPathOf (path);
        // Each path whose click name is also in the batch marks that click file, and the file is
        // listed once.
        if (normalised.contains (click))
            clickFiles.addIfNotAlreadyThere (click);
    }

    return clickFiles;
}

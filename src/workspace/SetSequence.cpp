#include "SetSequence.h"

#include <algorithm>
#include <cmath>

SetSequence::SetSequence (Host& h) : host (h) {}

int SetSequence::indexOfElement (int setElementId) const
{
    for (int i = 0; i < (int)songs.size(); ++i)
        if (songs[(size_t)i].setElementId == setElementId)
            return i;
    return -1;
}

int SetSequence::playableFrom (int index, int step) const
{
    for (int i = index; i >= 0 && i < (int)songs.size(); i += step)
        if (!songs[(size_t)i].missing)
            return i;
    return -1;
}

int SetSequence::playableWrappingFrom (int index) const
{
    const int count = (int)songs.size();
    for (int k = 0; k < count; ++k)
        if (const int i = (index + k) % count; i >= 0 && !songs[(size_t)i].missing)
            return i;
    return -1;
}

int SetSequence::selectedCount() const
{
    return (int)std::count_if (songs.begin(), songs.end(), [] (const SetSong& song) { return song.selected; });
}

double SetSequence::getStartTime (int index) const
{
    double start = 0.0;
    for (int i = 0; i < index && i < (int)songs.size(); ++i)
        start += songs[(size_t)i].length;
    return start;
}

void SetSequence::setCurrentSet (int newSetId, bool keepView)
{
    const bool remember = keepView && visibleStart != visibleEnd;
    const int rememberedIndex = loadedIndex;
    const int rememberedStart = (int)visibleStart, rememberedEnd = (int)visibleEnd;
    const bool sameSet = newSetId == setId;

    setId = newSetId;
    if (!sameSet)
    {
        loadedElementId = -1;
        goneSong = {};
        songOutOfPlayers = false;
    }
    reloadElements (true);
    host.preload (songs);

    // The song deleted from the show while it plays goes on as well: its end still leads on to
    // the song that followed it.
    const bool deletedSongPlaysOn = remember && deletedSongPlays();
    if (!songs.empty())
    {
        if (remember && loadedIndex != -1)
        {
            // The song in the players is still in the show (a drop or an edit elsewhere): it
            // stays loaded and playing rather than being reloaded from its start.
            songs[(size_t)loadedIndex].selected = true;
        }
        else if (!deletedSongPlaysOn)
        {
            // A song that cannot be played is passed over, as the show passes over it when it
            // reaches one.
            const int wanted = remember && rememberedIndex != -1 ? rememberedIndex : 0;
            const int index = wanted < (int)songs.size() ? playableWrappingFrom (wanted) : -1;
            if (index != -1)
                loadElement (index, true, false, songs[(size_t)index].loop);
        }
    }

    // A show with nothing to play must not leave the song of the show before it in the players,
    // for SPACE and the footswitch to play with its lights.
    if (loadedIndex == -1 && !deletedSongPlaysOn)
        host.emptyPlayers();

    if (remember)
    {
        visibleStart = rememberedStart;
        visibleEnd = rememberedEnd;
        visibleRange = visibleEnd - visibleStart;
    }
    host.viewChanged();
}

int SetSequence::queuedElementId() const
{
    return queuedIndex >= 0 && queuedIndex < (int)songs.size() ? songs[(size_t)queuedIndex].setElementId : -1;
}

void SetSequence::followElements (int queuedId)
{
    loadedIndex = indexOfElement (loadedElementId);
    if (queuedIndex != -1)
    {
        queuedIndex = indexOfElement (queuedId);
        if (queuedIndex == -1)
            queuedPlayImmediately = false;
    }
}

void SetSequence::reloadElements (bool resetZoom)
{
    const int queuedId = queuedElementId();

    // The selection, too, is followed by its rows: next and previous go on from it, and after
    // an undo they must not start again from nothing selected (the last or the first song).
    std::vector<int> selectedIds;
    for (const auto& song : songs)
        if (song.selected)
            selectedIds.push_back (song.setElementId);

    // The songs after the loaded one, in case its row goes: the show then goes on with the
    // first of them still there when the song in the players ends.
    // The songs before it, nearest first, are where previous goes on from.
    std::vector<int> idsAfterLoaded, idsBeforeLoaded;
    SetSong loadedSong;
    if (loadedIndex >= 0 && loadedIndex < (int)songs.size())
    {
        loadedSong = songs[(size_t)loadedIndex];
        for (size_t i = (size_t)loadedIndex + 1; i < songs.size(); ++i)
            idsAfterLoaded.push_back (songs[i].setElementId);
        for (int i = loadedIndex - 1; i >= 0; --i)
            idsBeforeLoaded.push_back (songs[(size_t)i].setElementId);
    }

    songs.clear();
    loadedIndex = -1;
    if (setId == -1)
    {
        queuedIndex = -1;
        return;
    }

    gridMode = host.readGridMode (setId);
    songs = host.readSongs (setId);

    // Deletions leave gaps in PlayOrder; moves assume it counts 0, 1, 2, ...
    for (size_t i = 0; i < songs.size(); ++i)
        songs[i].playOrder = (float)i;

    for (auto& song : songs)
        song.selected = std::find (selectedIds.begin(), selectedIds.end(), song.setElementId) != selectedIds.end();

    followElements (queuedId);
    if (loadedIndex == -1 && goneSong.playing)
    {
        // The deleted song that still plays is back in the show (an undo): it is the loaded song
        // again, selected as it was when it was deleted.
        loadedIndex = indexOfElement (goneSong.elementId);
        if (loadedIndex != -1)
        {
            loadedElementId = goneSong.elementId;
            songs[(size_t)loadedIndex].selected = true;
            goneSong = {};
        }
    }

    if (loadedIndex != -1)
        songs[(size_t)loadedIndex].loaded = true;
    else if (loadedElementId != -1)
    {
        const auto firstStillThere = [this] (const std::vector<int>& ids)
        {
            for (const int id : ids)
                if (indexOfElement (id) != -1)
                    return id;
            return -1;
        };
        goneSong = GoneSong{true,
                            loadedSong.autoStart,
                            loadedElementId,
                            firstStillThere (idsAfterLoaded),
                            firstStillThere (idsBeforeLoaded),
                            loadedSong};
        loadedElementId = -1;
    }

    totalLength = getStartTime ((int)songs.size());
    if (totalLength == 0.0)
        totalLength = 30.0;

    if (resetZoom || totalLength < 1800.0)
    {
        visibleStart = 0.0;
        visibleEnd = visibleRange = std::min (totalLength, 1800.0);
    }
    host.viewChanged();
}

void SetSequence::clearElements()
{
    songs.clear();
    goneSong = {};
    songOutOfPlayers = false;
    setId = -1;
    loadedIndex = -1;
    loadedElementId = -1;
    queuedIndex = -1;
}

void SetSequence::loadElement (int index, bool force, bool start, bool loop)
{
    if (index < 0 || index >= (int)songs.size() || (!force && index == loadedIndex) || songs[(size_t)index].missing)
        return;

    const auto clearFlags = [this]
    {
        for (auto& song : songs)
            song.loaded = song.playing = song.selected = false;
    };
    clearFlags();

    struct Hold
    {
        Host& h;
        explicit Hold (Host& host) : h (host) { h.holdNotifications (true); }
        ~Hold() { h.holdNotifications (false); }
    } hold (host);

    if (!songs[(size_t)index].fileExists)
    {
        if (!host.locateMissingFile (songs[(size_t)index].audioFileId))
        {
            loadedIndex = loadedElementId = -1;
            host.refreshAll();
            return;
        }
        reloadElements (false);
        clearFlags();
        if (index >= (int)songs.size())
            return;
    }

    auto& song = songs[(size_t)index];
    song.loaded = song.selected = true;
    goneSong = {};
    songOutOfPlayers = false;
    loadedIndex = index;
    loadedElementId = song.setElementId;

    host.selectInPlayers (song, loop);
    host.showSong (song);
    if (start)
        host.startPlayers();
    host.zoomToElement (index);
    showPosition = getStartTime (index);
    host.viewChanged();
}

void SetSequence::loadQueued()
{
    const int index = queuedIndex;
    const bool start = queuedPlayImmediately;
    queuedIndex = -1;
    queuedPlayImmediately = false;
    if (index >= 0 && index < (int)songs.size())
        loadElement (index, false, start, songs[(size_t)index].loop);
}

void SetSequence::cueSelectedSong (bool playImmediately)
{
    for (int i = 0; i < (int)songs.size(); ++i)
    {
        if (songs[(size_t)i].selected && !songs[(size_t)i].loaded && !songs[(size_t)i].missing)
        {
            host.stopPlayersWithFade();
            queuedIndex = i;
            queuedPlayImmediately = playImmediately;
        }
    }

    // A song that could not be decoded leaves no transport to fade out, so no stop will ever
    // be reported: move on now instead of waiting for it.
    if (queuedIndex != -1 && !host.playerHasTrack())
        loadQueued();
}

void SetSequence::selectNextSong (bool cue, bool playImmediately)
{
    if (songs.empty())
        return;

    const int last = (int)songs.size() - 1;
    int index = last;
    if (goneSong.playing && selectedCount() == 0)
    {
        // The playing song was deleted, and its selection with it: next goes on from where it
        // stood, to the song that followed it, not to the show's last song.
        index = playableFrom (indexOfElement (goneSong.nextElementId), 1);
        if (index == -1)
            return;
    }
    for (int i = 0; i < last; ++i)
    {
        if (songs[(size_t)i].selected)
        {
            songs[(size_t)i].selected = false;
            index = i + 1;
        }
    }
    // Songs that cannot be played are passed over; with none after, the nearest before it.
    index = playableFrom (index, 1) != -1 ? playableFrom (index, 1) : playableFrom (index, -1);
    if (index == -1)
        return;
    songs[(size_t)index].selected = true;

    if (autoZoom)
        host.zoomToElement (index);
    else
    {
        visibleEnd = std::max (visibleEnd, getStartTime (index) + songs[(size_t)index].length);
        visibleStart = visibleEnd - visibleRange;
    }
    host.viewChanged();
    if (cue)
        cueSelectedSong (playImmediately);
}

void SetSequence::selectPreviousSong (bool cue, bool playImmediately)
{
    if (songs.empty())
        return;

    int index = 0;
    if (goneSong.playing && selectedCount() == 0)
    {
        // As next does: previous goes to the song before the deleted one.
        index = playableFrom (indexOfElement (goneSong.previousElementId), -1);
        if (index == -1)
            return;
    }
    for (int i = (int)songs.size() - 1; i > 0; --i)
    {
        if (songs[(size_t)i].selected)
        {
            songs[(size_t)i].selected = false;
            index = i - 1;
        }
    }
    index = playableFrom (index, -1) != -1 ? playableFrom (index, -1) : playableFrom (index, 1);
    if (index == -1)
        return;
    songs[(size_t)index].selected = true;

    if (autoZoom)
        host.zoomToElement (index);
    else
    {
        visibleStart = std::min (visibleStart, getStartTime (index));
        visibleEnd = visibleStart + visibleRange;
    }
    host.viewChanged();
    if (cue)
        cueSelectedSong (playImmediately);
}

void SetSequence::moveElement (int from, int to)
{
    const int count = (int)songs.size();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;

    const int queuedId = queuedElementId();
    auto& moved = songs[(size_t)from];
    moved.playOrder = moved.playOrder > (float)to ? (float)to - 0.5f : (float)to + 0.5f;
    std::stable_sort (songs.begin(), songs.end(),
                      [] (const SetSong& a, const SetSong& b) { return a.playOrder < b.playOrder; });
    for (size_t i = 0; i < songs.size(); ++i)
        songs[i].playOrder = (float)i;
    followElements (queuedId);
}

bool SetSequence::moveSelected (int step)
{
    std::vector<int> selected;
    for (int i = 0; i < (int)songs.size(); ++i)
        if (songs[(size_t)i].selected)
            selected.push_back (i);
    if (selected.empty())
        return false;
    if (step < 0 ? selected.front() == 0 : selected.back() == (int)songs.size() - 1)
        return false;

    if (step > 0)
        std::reverse (selected.begin(), selected.end());
    for (int i : selected)
    {
        moveElement (i, i + step);
        host.zoomToElement (i + step);
    }
    host.viewChanged();
    saveOrderAndColours();
    return true;
}

void SetSequence::saveOrderAndColours()
{
    for (size_t i = 0; i < songs.size(); ++i)
        songs[i].playOrder = (float)i;
    host.saveOrderAndColours (songs);
}

void SetSequence::deleteSelectedSongs()
{
    std::vector<int> ids;
    std::vector<SetSong> remaining;
    for (const auto& song : songs)
        (song.selected ? ids.push_back (song.setElementId) : remaining.push_back (song));
    if (ids.empty() || !host.confirmDelete())
        return;

    host.deleteSongs (ids, remaining);
    reloadElements (false);
}

void SetSequence::cycleSelectedColour()
{
    int colour = -1;
    for (const auto& song : songs)
        if (song.selected)
            colour = song.colour + 1 > 4 ? 0 : song.colour + 1;
    if (colour == -1)
        return;

    for (auto& song : songs)
    {
        if (song.selected)
        {
            song.colour = colour;
            host.writeOrderAndColour (song);
        }
    }
    host.viewChanged();
}

void SetSequence::playerStateChanged (int state, bool setPlayerVisible)
{
    if (!setPlayerVisible)
        return;

    switch (state)
    {
        case 2:
            if (!host.isPlaying() && queuedIndex != -1)
                loadQueued();
            break;
        case 3:
            if (loadedIndex >= 0 && loadedIndex < (int)songs.size())
            {
                const bool start = songs[(size_t)loadedIndex].autoStart;
                const int next = playableWrappingFrom (loadedIndex + 1 < (int)songs.size() ? loadedIndex + 1 : 0);
                if (next != -1)
                    loadElement (next, true, start, songs[(size_t)next].loop);
            }
            else if (goneSong.playing)
            {
                // The song that ended was deleted from the show while it played.
                const int found = indexOfElement (goneSong.nextElementId);
                const int next = playableWrappingFrom (found != -1 ? found : 0);
                if (next != -1)
                    loadElement (next, true, goneSong.autoStart, songs[(size_t)next].loop);
                else
                {
                    // Nothing of the show is left to play: the deleted song is not played again.
                    goneSong = {};
                    host.emptyPlayers();
                }
            }
            break;
        case 5:
            if (loadedIndex >= 0 && loadedIndex < (int)songs.size())
            {
                auto& song = songs[(size_t)loadedIndex];
                song.position = std::max (0.0, host.playedSeconds());
                song.playing = host.isPlaying();
                showPosition = getStartTime (loadedIndex) + song.position;
                host.viewChanged();
            }
            break;
        case 7:
            host.viewChanged();
            break;
        default:
            break;
    }
}

namespace
{
bool playsAsBefore (const SetSong& now, const SetSong& before)
{
    return !now.missing && now.lightShowId == before.lightShowId && now.audioFileId == before.audioFileId &&
           now.audioPath == before.audioPath && now.clickPath == before.clickPath &&
           now.fileExists == before.fileExists && now.trimStart == before.trimStart && now.trimEnd == before.trimEnd &&
           now.libraryOpening == before.libraryOpening;
}
} // namespace

bool SetSequence::loadedSongUnchanged()
{
    if (songOutOfPlayers)
        return false;

    // The song deleted from the show plays on to its end unless the edit changed what it plays;
    // stopped, it gives way to the song that followed it, as before.
    if (deletedSongPlays())
    {
        const auto& gone = goneSong.song;
        return host.playersHold (gone) && playsAsBefore (host.readSong (gone.setElementId, gone.lightShowId), gone);
    }

    if (loadedIndex < 0 || loadedIndex >= (int)songs.size())
        return false;

    const auto& loaded = songs[(size_t)loadedIndex];
    if (!host.playersHold (loaded))
        return false;

    for (const auto& row : host.readSongs (setId))
        if (row.setElementId == loaded.setElementId)
            return playsAsBefore (row, loaded);
    return false;
}

void SetSequence::reloadAfterLibraryEdit (bool shown, bool songKept)
{
    if (setId == -1)
        return;

    reloadElements (false);
    host.preload (songs);
    if (songKept && (loadedIndex != -1 || goneSong.playing))
        return;

    songOutOfPlayers = true;
    if (shown)
        putSongBack();
}

void SetSequence::putSongBack()
{
    if (!songOutOfPlayers)
        return;
    songOutOfPlayers = false;

    // When the loaded song's row went with the edit (its track was deleted), the song that
    // followed it takes its place.
    int index = loadedIndex;
    if (index == -1 && goneSong.playing && !songs.empty())
        index = std::max (0, indexOfElement (goneSong.nextElementId));
    if (index != -1)
        index = playableWrappingFrom (index);
    if (index != -1)
        loadElement (index, true, false, songs[(size_t)index].loop);
}

// The time the songs take, not the view's length: an empty show shows 30 seconds of nothing.
juce::String SetSequence::getTotalTimeText() const
{
    return formatSetTime (getStartTime ((int)songs.size()), true);
}

juce::String SetSequence::getFinishTimeText() const
{
    return formatSetTime (host.secondsOfDay() + getStartTime ((int)songs.size()) - showPosition, false);
}

juce::String formatSetTime (double seconds, bool withSeconds)
{
    const auto hours = (int)std::floor (seconds / 3600.0);
    const auto minutes = (int)((juce::int64)std::floor (seconds / 60.0) % 60);
    const auto secs = (int)((juce::int64)std::floor (seconds) % 60);
    return withSeconds ? juce::String::formatted ("%d:%02d:%02d", hours, minutes, secs)
                       : juce::String::formatted ("%d:%02d", hours, minutes);
}

#include "workspace/setplayer/SetSequence.h"

#include "workspace/setplayer/SetTimelineGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

int SetSequence::loadedIndex() const
{
    return standing.gone ? -1 : indexOfElement (standing.loadedId);
}

int SetSequence::queuedIndex() const
{
    return standing.queuedId == -1 ? -1 : indexOfElement (standing.queuedId);
}

int SetSequence::firstStillThere (const std::vector<int>& ids) const
{
    for (const int id : ids)
        if (const int index = indexOfElement (id); index != -1)
            return index;
    return -1;
}

int SetSequence::indexAfterLoaded() const
{
    if (standing.gone)
    {
        if (const int after = firstStillThere (standing.gone->songsAfter); after != -1)
            return after;
        return firstStillThere (standing.gone->songsBefore) + 1;
    }
    const int loaded = loadedIndex();
    return loaded == -1 ? -1 : loaded + 1;
}

int SetSequence::indexBeforeLoaded() const
{
    if (standing.gone)
        return indexAfterLoaded() - 1;
    const int loaded = loadedIndex();
    return loaded == -1 ? -1 : loaded - 1;
}

int SetSequence::songAfterLoaded() const
{
    const int after = indexAfterLoaded();
    return after == -1 ? -1 : playableWrappingFrom (after);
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
    const RearmAfter rearmAfter (*this);
    const bool remember = keepView && visibleStart != visibleEnd;
    const int rememberedStart = (int)visibleStart, rememberedEnd = (int)visibleEnd;

    if (newSetId != setId)
        standing = {};
    setId = newSetId;
    reloadElements (true);
    host.preload (songs);

    if (!songs.empty())
    {
        if (remember && loadedIndex() != -1)
        {
            // The song in the players is still in the show (a drop or an edit elsewhere): it
            // stays loaded and playing rather than being reloaded from its start.
            songs[(size_t)loadedIndex()].selected = true;
        }
        else if (remember && standing.gone)
        {
            // The song deleted from the show while it plays goes on as well, its end leading on
            // to the song that followed it; stopped, it gives way to that song now.
            giveWayWhenStopped();
        }
        else
        {
            // A song that cannot be played is passed over, as the show passes over it when it
            // reaches one.
            if (const int index = playableWrappingFrom (0); index != -1)
                loadElement (index, true, false, songs[(size_t)index].loop);
        }
    }

    // A show with nothing to play must not leave the song of the show before it in the players,
    // for SPACE and the footswitch to play with its lights.
    if (loadedIndex() == -1 && !(remember && deletedSongPlays()))
    {
        forgetLoadedSong();
        host.emptyPlayers();
    }

    if (remember)
    {
        visibleStart = rememberedStart;
        visibleEnd = rememberedEnd;
        visibleRange = visibleEnd - visibleStart;
    }
    host.viewChanged();
}

void SetSequence::reloadElements (bool resetZoom)
{
    const RearmAfter rearmAfter (*this);
    reloadElements (resetZoom, std::nullopt);
}

void SetSequence::reloadElements (bool resetZoom, std::optional<std::vector<SetSong>> rowsRead)
{
    // Rows read for a library edit are of no use to any later reload.
    rowsReadForEdit.reset();

    // The selection, too, is followed by its rows: next and previous go on from it, and after
    // an undo they must not start again from nothing selected (the last or the first song).
    std::vector<int> selectedIds;
    for (const auto& song : songs)
        if (song.selected)
            selectedIds.push_back (song.setElementId);

    // Should the loaded song's row go, it keeps its place between the songs around it.
    const int loaded = loadedIndex();
    std::vector<int> idsAfterLoaded, idsBeforeLoaded;
    for (int i = loaded + 1; loaded != -1 && i < (int)songs.size(); ++i)
        idsAfterLoaded.push_back (songs[(size_t)i].setElementId);
    for (int i = loaded - 1; i >= 0; --i)
        idsBeforeLoaded.push_back (songs[(size_t)i].setElementId);
    const SetSong loadedSong = loaded != -1 ? songs[(size_t)loaded] : SetSong{};

    songs.clear();
    if (setId == -1)
    {
        standing = {};
        return;
    }

    gridMode = host.readGridMode (setId);
    songs = rowsRead ? std::move (*rowsRead) : host.readSongs (setId);

    // Deletions leave gaps in PlayOrder; moves assume it counts 0, 1, 2, ...
    for (size_t i = 0; i < songs.size(); ++i)
        songs[i].playOrder = (float)i;

    for (auto& song : songs)
        song.selected = std::find (selectedIds.begin(), selectedIds.end(), song.setElementId) != selectedIds.end();

    if (standing.queuedId != -1 && indexOfElement (standing.queuedId) == -1)
    {
        standing.queuedId = -1;
        standing.queuedPlayImmediately = false;
    }

    if (standing.loadedId != -1)
    {
        if (const int index = indexOfElement (standing.loadedId); index != -1)
        {
            if (standing.gone)
            {
                // The deleted song is back in the show (an undo): it is the loaded song again,
                // selected as it was when it was deleted.
                songs[(size_t)index].selected = true;
                standing.gone.reset();
            }
            songs[(size_t)index].loaded = true;
        }
        else if (!standing.gone)
        {
            standing.gone = Standing::Gone{idsAfterLoaded, idsBeforeLoaded, loadedSong};
        }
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
    const RearmAfter rearmAfter (*this);
    rowsReadForEdit.reset();
    songs.clear();
    standing = {};
    setId = -1;
}

void SetSequence::loadElement (int index, bool force, bool start, bool loop)
{
    const RearmAfter rearmAfter (*this);
    if (index < 0 || index >= (int)songs.size() || (!force && index == loadedIndex()) || songs[(size_t)index].missing)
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
            forgetLoadedSong();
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
    forgetLoadedSong();
    standing.loadedId = song.setElementId;
    standing.outOfPlayers = false;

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
    const int index = queuedIndex();
    const bool start = standing.queuedPlayImmediately;
    standing.queuedId = -1;
    standing.queuedPlayImmediately = false;
    if (index >= 0 && index < (int)songs.size())
        loadElement (index, false, start, songs[(size_t)index].loop);
}

void SetSequence::forgetLoadedSong()
{
    standing.loadedId = -1;
    standing.gone.reset();
}

void SetSequence::giveWayWhenStopped()
{
    if (!standing.gone || host.isPlaying() || standing.queuedId != -1)
        return;

    if (const int next = songAfterLoaded(); next != -1)
        loadElement (next, true, false, songs[(size_t)next].loop);
    else
    {
        // Nothing of the show is left to play: the deleted song is not played again.
        forgetLoadedSong();
        host.emptyPlayers();
    }
}

void SetSequence::cueSelectedSong (bool playImmediately)
{
    const RearmAfter rearmAfter (*this);
    // A switch the players made a moment ago is what plays now: the cue goes from there.
    takeInPlayersEnds();
    for (int i = 0; i < (int)songs.size(); ++i)
    {
        if (songs[(size_t)i].selected && !songs[(size_t)i].loaded && !songs[(size_t)i].missing)
        {
            host.stopPlayersWithFade();
            standing.queuedId = songs[(size_t)i].setElementId;
            standing.queuedPlayImmediately = playImmediately;
        }
    }

    // A song that could not be decoded leaves no transport to fade out, so no stop will ever
    // be reported: move on now instead of waiting for it.
    if (standing.queuedId != -1 && !host.playerHasTrack())
        loadQueued();
}

void SetSequence::selectNextSong (bool cue, bool playImmediately)
{
    const RearmAfter rearmAfter (*this);
    // Next goes on from the song that plays, the one switched to a moment ago included.
    takeInPlayersEnds();
    if (songs.empty())
        return;

    const int last = (int)songs.size() - 1;
    int index = last;
    if (standing.gone && selectedCount() == 0)
    {
        // The playing song was deleted, and its selection with it: next goes on from where it
        // stood, to the song that followed it, not to the show's last song.
        index = playableFrom (indexAfterLoaded(), 1);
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
    const RearmAfter rearmAfter (*this);
    takeInPlayersEnds();
    if (songs.empty())
        return;

    int index = 0;
    if (standing.gone && selectedCount() == 0)
    {
        // As next does: previous goes to the song before the deleted one.
        index = playableFrom (indexBeforeLoaded(), -1);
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
    const RearmAfter rearmAfter (*this);
    const int count = (int)songs.size();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;

    auto& moved = songs[(size_t)from];
    moved.playOrder = moved.playOrder > (float)to ? (float)to - 0.5f : (float)to + 0.5f;
    std::stable_sort (songs.begin(), songs.end(),
                      [] (const SetSong& a, const SetSong& b) { return a.playOrder < b.playOrder; });
    for (size_t i = 0; i < songs.size(); ++i)
        songs[i].playOrder = (float)i;
}

bool SetSequence::moveSelected (int step)
{
    const RearmAfter rearmAfter (*this);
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
    const RearmAfter rearmAfter (*this);
    std::vector<int> ids;
    std::vector<SetSong> remaining;
    for (const auto& song : songs)
        (song.selected ? ids.push_back (song.setElementId) : remaining.push_back (song));
    if (ids.empty() || !host.confirmDelete())
        return;

    host.deleteSongs (ids, remaining);
    reloadElements (false);
    giveWayWhenStopped();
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

void SetSequence::loadedSongEnded (bool mayStart)
{
    if (standing.loadedId == -1)
        return;

    if (const int next = songAfterLoaded(); next != -1)
        loadElement (next, true, mayStart && loadedSongStartsNext(), songs[(size_t)next].loop);
    else if (standing.gone)
    {
        // Nothing of the show is left to play: the deleted song is not played again.
        forgetLoadedSong();
        host.emptyPlayers();
    }
}

void SetSequence::playerStateChanged (int state, bool setPlayerVisible)
{
    const RearmAfter rearmAfter (*this);
    takeInPlayersEnds();
    if (!setPlayerVisible)
        return;

    switch (state)
    {
        case 2:
            if (host.isPlaying())
                break;
            if (standing.queuedId != -1)
                loadQueued();
            else
                giveWayWhenStopped();
            break;
        case 3: // taken in above, counted rather than read from a coalesced state
            break;
        case 5:
            if (const int loaded = loadedIndex(); loaded != -1)
            {
                auto& song = songs[(size_t)loaded];
                song.position = std::max (0.0, host.playedSeconds());
                song.playing = host.isPlaying();
                showPosition = getStartTime (loaded) + song.position;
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

int SetSequence::followerIndex() const
{
    if (standing.loadedId == -1 || standing.queuedId != -1)
        return -1;
    const int next = songAfterLoaded();
    if (!loadedSongStartsNext() || next == -1 || next == loadedIndex() || !songs[(size_t)next].fileExists)
        return -1;
    return next;
}

void SetSequence::takeInPlayersEnds()
{
    const RearmAfter rearmAfter (*this);
    for (const auto& end : host.takePlayersEnds())
    {
        if (end.followedId != -1)
            followed (end.followedId);
        else if (host.isShown())
            songEnded (end.inAFadeOut);
    }
}

void SetSequence::songEnded (bool inAFadeOut)
{
    const RearmAfter rearmAfter (*this);
    // A cue never outlives the song change that takes it in.
    if (standing.queuedId != -1)
        loadQueued();
    else
        loadedSongEnded (!inAFadeOut);
}

void SetSequence::rearm()
{
    const int next = host.isShown() ? followerIndex() : -1;
    if (next == -1)
    {
        if (armedSong)
        {
            armedSong.reset();
            host.disarmFollower();
        }
        return;
    }

    const auto& song = songs[(size_t)next];
    const auto same = [&song] (const SetSong& other)
    {
        return other.setElementId == song.setElementId && other.lightShowId == song.lightShowId &&
               other.audioPath == song.audioPath && other.clickPath == song.clickPath &&
               other.trimStart == song.trimStart && other.trimEnd == song.trimEnd && other.loop == song.loop;
    };
    if (armedSong && same (*armedSong) && host.followerArmed())
        return;

    armedSong.reset();
    if (host.armFollower (song))
        armedSong = song;
    else
        host.disarmFollower();
}

bool SetSequence::loadedSongStartsNext() const
{
    const int loaded = loadedIndex();
    return loaded != -1 ? songs[(size_t)loaded].autoStart : standing.gone && standing.gone->song.autoStart;
}

void SetSequence::followed (int setElementId)
{
    const RearmAfter rearmAfter (*this);
    if (standing.loadedId == setElementId)
        return;
    const int index = indexOfElement (setElementId);
    if (index == -1)
    {
        // Its row went between the moment it was armed and the switch: the show goes on as the
        // end of the loaded song would have it.
        loadedSongEnded();
        return;
    }
    // This thread has given the players another song since.
    if (!host.playersHold (songs[(size_t)index]))
        return;

    for (auto& song : songs)
        song.loaded = song.playing = song.selected = false;
    auto& song = songs[(size_t)index];
    song.loaded = song.selected = song.playing = true;
    song.position = 0.0;
    forgetLoadedSong();
    standing.loadedId = setElementId;
    standing.outOfPlayers = false;

    host.showFollowedSong (song);
    host.zoomToElement (index);
    showPosition = getStartTime (index);
    host.viewChanged();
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
    rowsReadForEdit.reset();
    if (standing.outOfPlayers)
        return false;

    // The song deleted from the show plays on to its end unless the edit changed what it plays;
    // stopped, it gives way to the song that followed it, as before.
    if (standing.gone)
    {
        const auto& gone = standing.gone->song;
        return host.isPlaying() && host.playersHold (gone) &&
               playsAsBefore (host.readSong (gone.setElementId, gone.lightShowId), gone);
    }

    const int loaded = loadedIndex();
    if (loaded == -1 || !host.playersHold (songs[(size_t)loaded]))
        return false;

    rowsReadForEdit = host.readSongs (setId);
    for (const auto& row : *rowsReadForEdit)
        if (row.setElementId == standing.loadedId)
            return playsAsBefore (row, songs[(size_t)loaded]);
    return false;
}

void SetSequence::reloadAfterLibraryEdit (bool shown, bool songKept)
{
    const RearmAfter rearmAfter (*this);
    if (setId == -1)
        return;

    reloadElements (false, std::exchange (rowsReadForEdit, std::nullopt));
    host.preload (songs);
    if (songKept && standing.loadedId != -1)
        return;

    standing.outOfPlayers = true;
    if (shown)
        putSongBack();
}

void SetSequence::putSongBack()
{
    const RearmAfter rearmAfter (*this);
    // Shown again: a switch the players made while it was hidden is the loaded song first.
    takeInPlayersEnds();
    if (!standing.outOfPlayers)
    {
        giveWayWhenStopped();
        return;
    }
    standing.outOfPlayers = false;

    // When the loaded song's row went with the edit (its track was deleted), the song that
    // followed it takes its place.
    int index = -1;
    if (standing.gone)
        index = songAfterLoaded();
    else if (loadedIndex() != -1)
        index = playableWrappingFrom (loadedIndex());
    if (index != -1)
        loadElement (index, true, false, songs[(size_t)index].loop);
    else
        forgetLoadedSong();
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

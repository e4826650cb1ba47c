#include "workspace/show/ShowEngine.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/MidiChunkSink.h"
#include "datastore/MidiEventModel.h"
#include "datastore/RowReading.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/LightingHost.h"
#include "engine/MyPlayHead.h"
#include "platform/Dialogs.h"
#include "settings/AppState.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>
#include <tuple>

namespace
{
const juce::String leftMarker ("[LEFT]");
const juce::String offPreset ("Off");

class MainPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override
    {
        auto* p = mainFilePlayer;
        return p != nullptr ? p->getPlayedPosition().seconds : 0.0;
    }
    double getOutputLatency() override { return (double)FilePlayerProcessor::getMainOutputLatency(); }
    bool isPlaying() override
    {
        auto* p = mainFilePlayer;
        return p != nullptr && p->getPlayedPosition().playing;
    }
    void stopBoth() override { FilePlayerProcessor::stopBoth (0.0); }
    juce::uint32 songsSwitched() override
    {
        auto* p = mainFilePlayer;
        return p != nullptr ? p->getSongsSwitched() : 0;
    }
    juce::uint32 songsAdopted() override
    {
        auto* p = mainFilePlayer;
        return p != nullptr ? (juce::uint32)p->getFollowersAdopted() : 0;
    }
};

class MidiServerSender final : public ShowEngine::ChunkSender
{
public:
    std::shared_ptr<const ShowEngine::Chunk> readChunk (int chunkId) override
    {
        auto chunk = std::make_shared<ShowEngine::Chunk>();
        chunk->id = chunkId;
        if (auto* sink = getMidiChunkSink())
        {
            chunk->sampleRate = sink->getPositionSampleRate();
            chunk->buffers = buildMidiBuffers (MidiEventModel (chunkId).getMessageData(), chunk->sampleRate);
        }
        return chunk;
    }

    void sendChunk (const ShowEngine::Chunk& chunk, double atMs) override
    {
        if (auto* sink = getMidiChunkSink())
            sink->sendBuffersAt (chunk.buffers, chunk.sampleRate, atMs);
    }

    void clearPendingChunks() override
    {
        if (auto* sink = getMidiChunkSink())
            sink->clearPending();
    }
};

MainPlayer mainPlayer;
MidiServerSender midiServerSender;

// The controller applies each call to whichever of its shows is current when the call comes:
// a switch of its show and the calls of a tick (a catch-up above all, which the show that
// began it must also end) take turns.
std::mutex showOfTheController;

// A show's name as the controller's show to switch to: empty when it is the current one, or
// one the controller does not have (which leaves the current one playing).
juce::String showToSwitchTo (const LightingControlTable& table, const juce::String& name)
{
    if (name.isEmpty() || name == copyLightingText (table.getCurrentShowName()))
        return {};
    if (name == "Default Show")
        return name;
    const int count = table.getNumShows();
    for (int i = 0; i < count; ++i)
        if (copyLightingText (table.getShowName (i)) == name)
            return name;
    return {};
}

// The controller's banks and their presets, each asked for once per rebuild.
class LightingShowNames
{
public:
    explicit LightingShowNames (const LightingControlTable& t) : table (t), banks (getLightingBankNames (t)) {}

    // The report line for a cue the current show cannot play, or an empty text.
    juce::String findProblem (const juce::String& bank, const juce::String& preset, bool needsOff)
    {
        if (!banks.contains (bank))
            return "*  Lighting bank '" + shown (bank) + "' does not exist.";

        auto found = presets.find (bank);
        if (found == presets.end())
            found = presets.emplace (bank, getLightingPresetNames (table, bank)).first;

        if (!found->second.contains (preset))
            return "*  Lighting preset '" + shown (bank) + " | " + shown (preset) + "' not found.";
        if (needsOff && !found->second.contains (offPreset))
            return "*  Lighting bank '" + shown (bank) + "' requires an 'Off' preset.";
        return {};
    }

    // A name as the report shows it: a damaged one can be a megabyte long, which would make
    // the box millions of pixels wide.
    static juce::String shown (const juce::String& name)
    {
        return name.length() > ShowEngine::longestNameShown ? name.substring (0, ShowEngine::longestNameShown) + "..."
                                                            : name;
    }

private:
    const LightingControlTable& table;
    juce::StringArray banks;
    std::map<juce::String, juce::StringArray> presets;
};

bool beforeWindow (double t, double lo, bool loIncluded)
{
    return loIncluded ? t < lo : t <= lo;
}
} // namespace

class ShowEngine::Clock final : public juce::Thread
{
public:
    explicit Clock (ShowEngine& e) : juce::Thread ("Show clock"), engine (e) {}

    void run() override
    {
        while (!threadShouldExit())
        {
            engine.tick();
            // A stopped song moves only when told to: the clock looks less often meanwhile. As
            // the tick saw it: the player may be handed back as soon as no tick holds it.
            wait (engine.clockSeesPlaying.load() ? clockTickMs : idleTickMs);
        }
    }

private:
    ShowEngine& engine;
};

ShowEngine::ShowEngine (juce::OwnedArray<TimelineObj>& list, TimelineWindow& timelineWindow)
    : objects (list), window (timelineWindow), player (&mainPlayer), chunkSender (&midiServerSender)
{
    publish (true);
}

ShowEngine::~ShowEngine()
{
    stopClock();
    cancelPendingUpdate();
}

void ShowEngine::startClock()
{
    if (clock == nullptr)
        clock = std::make_unique<Clock> (*this);
    // Above the window's work, below the audio thread's.
    clock->startThread (juce::Thread::Priority::high);
}

void ShowEngine::stopClock()
{
    if (clock != nullptr)
        clock->stopThread (2000);
}

bool ShowEngine::isClockRunning() const noexcept
{
    return clock != nullptr && clock->isThreadRunning();
}

double ShowEngine::getMainPlayerPosition()
{
    return mainFilePlayer != nullptr && mainFilePlayer->hasCurrentTransport() ? mainFilePlayer->getPosition() : 0.0;
}

void ShowEngine::afterTheTick (const std::function<void()>& step)
{
    // Inside a tick of this thread (a seam that rebuilds), waiting would never end.
    if (tickingThread.load() == std::this_thread::get_id())
    {
        step();
        return;
    }
    const std::lock_guard<std::mutex> tickOver (ticking);
    step();
}

void ShowEngine::setPlayer (Player* p)
{
    player = p != nullptr ? p : &mainPlayer;
    // A tick of the clock may still hold the one replaced: it may go once that tick is over.
    afterTheTick ([] {});
}

void ShowEngine::setChunkSender (ChunkSender* s)
{
    chunkSender = s != nullptr ? s : &midiServerSender;
    chunks.clear();
    publish (false);
    afterTheTick ([] {});
}

void ShowEngine::addMemoPanel (MemoPanel* panel)
{
    memoPanels.push_back (panel);
}

void ShowEngine::removeMemoPanel (MemoPanel* panel)
{
    memoPanels.erase (std::remove (memoPanels.begin(), memoPanels.end(), panel), memoPanels.end());
}

void ShowEngine::setTempo (float bpm)
{
    tempo = LightShowModel::tempoWithinLimits (bpm);
    if (lightingControlTable != nullptr)
        lightingControlTable->setTempo (tempo);
    playHead.setBpm (tempo);
}

void ShowEngine::restart()
{
    chunks.clear();
    publish (true);
    // Whoever waits for the ticks to reach a time sees at once that everything fires again.
    afterTheTick ([this] { lastFiredTime = -1.0; });
}

void ShowEngine::objectsChanged()
{
    publish (false);
}

std::shared_ptr<const ShowEngine::Chunk> ShowEngine::chunkFor (int chunkId)
{
    if (chunkId == -1)
        return nullptr;
    auto& chunk = chunks[chunkId];
    if (chunk == nullptr)
        chunk = chunkSender.load()->readChunk (chunkId);
    return chunk;
}

std::shared_ptr<ShowEngine::Script> ShowEngine::buildScript (const juce::OwnedArray<TimelineObj>& from,
                                                             double trimStart)
{
    auto next = std::make_shared<Script>();
    next->trimStart = trimStart;

    next->objects.reserve ((size_t)from.size());
    for (int i = 0; i < from.size(); ++i)
    {
        const auto& object = *from.getUnchecked (i);
        Fired fired;
        fired.type = object.getObjectType();
        fired.time = object.time;
        fired.length = object.length;
        fired.enabled = object.enabled;
        fired.bank = object.bankName;
        fired.preset = object.presetName;
        fired.fadeIn = object.fadeInTime;
        fired.fadeOut = object.fadeOutTime;
        if (fired.type == TimelineObj::countInType)
            fired.text = static_cast<const TimelineCountIn&> (object).text;
        else if (fired.type == TimelineObj::memoType)
        {
            const auto& memo = static_cast<const TimelineMemo&> (object);
            fired.text = memo.getDisplayText();
            fired.startChunk = chunkFor (memo.startChunkId);
            fired.endChunk = chunkFor (memo.endChunkId);
        }

        // A time that is not a number lies in no window; left out, it cannot upset the order.
        if (!std::isnan (fired.time))
            next->starts.push_back ({fired.time, i});

        const bool hasEnd = fired.type != TimelineObj::cueType || fired.length != 0.0;
        const double end = fired.time + fired.length;
        if (hasEnd && !std::isnan (end))
            next->ends.push_back ({end, i});

        if (fired.type == TimelineObj::memoType && fired.enabled)
        {
            if (fired.startChunk != nullptr && !std::isnan (fired.time))
                next->chunks.push_back ({fired.time, i, false});
            if (fired.endChunk != nullptr && !std::isnan (end))
                next->chunks.push_back ({end, i, true});
        }
        next->objects.push_back (std::move (fired));
    }

    const auto byTime = [] (const Entry& a, const Entry& b) { return a.time < b.time; };
    std::stable_sort (next->starts.begin(), next->starts.end(), byTime);
    std::stable_sort (next->ends.begin(), next->ends.end(), byTime);
    std::stable_sort (next->chunks.begin(), next->chunks.end(),
                      [] (const Firing& a, const Firing& b) { return a.time < b.time; });

    return next;
}

void ShowEngine::publish (bool restarting)
{
    auto next = buildScript (objects, window.trimStart);
    if (restarting)
        ++restartCount;
    next->restarts = restartCount;
    next->song = player.load()->songsAdopted();
    next->end = window.fileLength - window.trimEnd;
    std::atomic_store (&published, std::shared_ptr<const Script> (std::move (next)));
}

void ShowEngine::prepareFollower (int lightShowId, double fileLength, float bpm)
{
    dropFollower();
    // Its cues are compared with the controller's show once this thread takes the switch in
    // and the controller plays that show; until then they fire as they are.
    juce::String lightingShow;
    if (auto* table = lightingControlTable)
    {
        const std::lock_guard<std::mutex> switching (showOfTheController);
        lightingShow = showToSwitchTo (*table, LightShowModel (lightShowId).getString ("LuxanShowName"));
    }

    juce::OwnedArray<TimelineObj> list;
    LoadReport report;
    const auto trims = readObjects (list, lightShowId, fileLength, LightShowModel::tempoWithinLimits (bpm),
                                    lightingShow.isEmpty(), report);
    auto next = buildScript (list, trims.start);
    next->tempo = LightShowModel::tempoWithinLimits (bpm);
    next->restarts = ++restartCount;
    next->song = player.load()->songsAdopted() + 1;
    next->lightShowId = lightShowId;
    next->lightingShow = lightingShow;
    next->end = fileLength - trims.end;
    std::atomic_store (&publishedFollower, std::shared_ptr<const Script> (std::move (next)));
}

void ShowEngine::dropFollower()
{
    std::atomic_store (&publishedFollower, std::shared_ptr<const Script>());
}

void ShowEngine::followedLoaded (int lightShowId)
{
    const auto follower = std::atomic_load (&publishedFollower);
    dropFollower();
    if (follower == nullptr || follower->lightShowId != lightShowId || follower->song != player.load()->songsAdopted())
    {
        restart();
        return;
    }

    // The same list the ticks fire since the switch: they go on from where they are.
    chunks.clear();
    auto next = buildScript (objects, window.trimStart);
    next->restarts = follower->restarts;
    next->song = follower->song;
    std::atomic_store (&published, std::shared_ptr<const Script> (std::move (next)));
}

void ShowEngine::appendCandidates (const std::vector<Entry>& entries, bool isEnd, double lo, bool loIncluded, double hi)
{
    const auto first = std::partition_point (entries.begin(), entries.end(),
                                             [&] (const Entry& e) { return beforeWindow (e.time, lo, loIncluded); });
    const auto last = std::partition_point (first, entries.end(), [&] (const Entry& e) { return e.time <= hi; });
    for (auto it = first; it != last; ++it)
        candidates.push_back ({it->time, it->index, isEnd});
}

void ShowEngine::tick (bool scrubbing, double scrubTime)
{
    if (!appInitialised.load())
        return;

    if (scrubbing)
    {
        if (scrubTime == lastScrubTime)
            player.load()->stopBoth();
        lastScrubTime = scrubTime;
        return;
    }

    if (lightingControlTable == nullptr || scrubbingNow.load())
        return;

    // One tick at a time: the clock's and a message-thread one (tests, or no clock) never
    // overlap, and a tick asked for inside another (a seam that ticks) waits for the next.
    const std::unique_lock<std::mutex> one (ticking, std::try_to_lock);
    if (!one.owns_lock())
        return;
    // While the message thread switches the controller's show, this tick's calls would land
    // on whichever show is current when each comes: the next tick fires them instead.
    const std::unique_lock<std::mutex> controller (showOfTheController, std::try_to_lock);
    if (!controller.owns_lock())
        return;
    tickingThread = std::this_thread::get_id();
    const juce::ScopeGuard notTicking{[this] { tickingThread = std::thread::id(); }};

    // The list of the song that plays: once the player has gone on by itself with the next
    // song, the ended song's list no longer fires, and the follower's fires from its start
    // until this thread has taken the switch in; without one, nothing fires until then.
    auto* p = player.load();
    const auto song = p->songsSwitched();
    auto latest = std::atomic_load (&published);
    bool firesFollower = false;
    if (latest != nullptr && latest->song != song)
    {
        if (auto follower = std::atomic_load (&publishedFollower); follower != nullptr && follower->song == song)
        {
            latest = std::move (follower);
            firesFollower = true;
        }
        else if (song == latest->song + 1)
            return;
    }
    if (latest != script)
        script = std::move (latest);
    if (script == nullptr)
        return;

    auto* sender = chunkSender.load();
    bool switchedTo = false;
    if (script->restarts != restartsSeen || script->song != songSeen)
    {
        // A rebuilt list, or another song's, fires everything up to now again, its chunks
        // included: none of the old list's may still come.
        restartsSeen = script->restarts;
        songSeen = script->song;
        lastFiredTime = -1.0;
        standingAfterEnd = -1.0;
        if (handedUpTo >= 0.0)
            sender->clearPendingChunks();
        handedUpTo = -1.0;
        // Its show and its tempo from the switch on, before this thread takes it in.
        if (firesFollower)
        {
            switchedTo = true;
            tempo = script->tempo;
            if (script->lightingShow.isNotEmpty())
                lightingControlTable->loadShow (script->lightingShow.toRawUTF8());
        }
    }

    const double nowMs = juce::Time::getMillisecondCounterHiRes();
    const double position = p->getPosition();
    const double now = std::max (0.0, position - p->getOutputLatency() + script->trimStart);
    const bool playing = p->isPlaying();
    clockSeesPlaying = playing;
    // Below the trim start (the latency is subtracted) the window still ends at the trim
    // start; remembering that end, not now, keeps later ticks from firing it again.
    const double hi = std::max (script->trimStart, now);
    double last = lastFiredTime.load();

    // Chunks sent ahead hold only while the song plays on as it did: a stop, a seek or a
    // stall takes back what is not out yet, and what lies in the window is sent again.
    const double elapsed = std::max (0.0, (nowMs - lastTickMs) / 1000.0);
    const bool playsOn = playing && last >= 0.0 && hi >= last && hi - last <= elapsed + 0.05;
    lastTickMs = nowMs;
    if (!playsOn && handedUpTo > last)
    {
        sender->clearPendingChunks();
        handedUpTo = -1.0;
    }

    // The player rewinds a song that played to its end: that is no jump back, and the last
    // look stays until the song plays again.
    const double reached = previousTrackTime + (previouslyPlaying ? elapsed : 0.0);
    previousTrackTime = position + script->trimStart;
    previouslyPlaying = playing;
    if (!playing && position == 0.0 && last > hi && script->end > script->trimStart &&
        reached >= script->end - endReachedWithin)
        standingAfterEnd = hi;
    if (standingAfterEnd >= 0.0)
    {
        if (!playing && hi == standingAfterEnd)
            return;
        standingAfterEnd = -1.0;
    }

    // The song the player went on with starts from its beginning: what lies before its trim
    // start fires as loading it would have, the rest as it is played, fades and all (unless
    // this thread comes to it more than a second late, which is a catch-up as any other).
    if (switchedTo && hi - script->trimStart <= 1.0)
    {
        fireWindow (last, true, script->trimStart);
        last = script->trimStart;
        lastFiredTime = last;
    }

    if (hi == last)
        return;

    // The first tick after a rebuild, and a jump back (which fires everything from the start
    // again), include the window's start; otherwise it was the end of the previous window,
    // and an object exactly on it has fired already.
    const bool wentBack = last > hi;
    fireWindow (wentBack ? 0.0 : last, wentBack || last < 0.0, hi);

    if (playing)
        sendChunksAhead (now, hi, nowMs);

    lastFiredTime = hi;
}

void ShowEngine::fireWindow (double lo, bool loIncluded, double hi)
{
    candidates.clear();
    candidates.reserve (script->starts.size() + script->ends.size());
    appendCandidates (script->starts, false, lo, loIncluded, hi);
    appendCandidates (script->ends, true, lo, loIncluded, hi);

    const bool catchingUp = std::abs (lo - hi) > 1.0;
    if (catchingUp)
    {
        // A catch-up stands for seconds of playing: its starts and ends fire in the order of
        // their times, so that the lights end as playing through would have left them (a
        // bank's "Off" after a later cue of the same bank switches that one off too).
        std::sort (candidates.begin(), candidates.end(),
                   [] (const Firing& a, const Firing& b)
                   { return std::tie (a.time, a.index, a.isEnd) < std::tie (b.time, b.index, b.isEnd); });
        lightingControlTable->beginCatchUp();
    }
    else
    {
        // In list order, as the list is built: cues by time, then each memo after its count-ins.
        std::sort (candidates.begin(), candidates.end(),
                   [] (const Firing& a, const Firing& b)
                   { return std::tie (a.index, a.isEnd) < std::tie (b.index, b.isEnd); });
    }

    for (const auto& candidate : candidates)
    {
        const auto& object = script->objects[(size_t)candidate.index];
        fire (object, candidate.isEnd, !beforeWindow (object.time, lo, loIncluded) && object.time <= hi, catchingUp);
    }

    if (catchingUp)
        lightingControlTable->endCatchUp();
}

void ShowEngine::sendChunksAhead (double now, double hi, double nowMs)
{
    const double from = std::max (hi, handedUpTo);
    const double to = hi + chunkLookAheadSeconds;
    const auto& chunkTimes = script->chunks;
    auto it = std::partition_point (chunkTimes.begin(), chunkTimes.end(),
                                    [from] (const Firing& f) { return f.time <= from; });
    for (; it != chunkTimes.end() && it->time <= to; ++it)
        sendChunk (script->objects[(size_t)it->index], it->isEnd, nowMs + (it->time - now) * 1000.0);
    handedUpTo = to;
}

void ShowEngine::sendChunk (const Fired& memo, bool isEnd, double atMs)
{
    if (const auto& chunk = isEnd ? memo.endChunk : memo.startChunk; chunk != nullptr)
        chunkSender.load()->sendChunk (*chunk, atMs);
}

void ShowEngine::fire (const Fired& object, bool isEnd, bool startIn, bool catchingUp)
{
    switch (object.type)
    {
        case TimelineObj::countInType:
            if (!isEnd)
                showText (object.text);
            else if (!startIn && object.enabled)
                showText ({});
            break;

        case TimelineObj::memoType:
        {
            if (!object.enabled)
                break;
            showText (isEnd ? juce::String() : object.text);
            // Sent ahead already, it goes out at its time.
            if ((isEnd ? object.time + object.length : object.time) > handedUpTo)
                sendChunk (object, isEnd, 0.0);
            break;
        }

        case TimelineObj::cueType:
            if (!object.enabled)
                break;
            if (!isEnd)
                trigger (object, object.preset, object.fadeIn);
            // A catch-up that passes a whole cue must not leave it switched on. In a normal
            // tick a cue shorter than the tick only starts.
            else if (object.length != 0.0 && (!startIn || catchingUp))
                trigger (object, offPreset, object.fadeOut);
            break;

        default:
            break;
    }
}

void ShowEngine::showText (const juce::String& text)
{
    const auto shown = shownMemoText (text);
    // Without a message thread (a test of the engine alone) there is no later to wait for.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
    {
        for (auto* panel : memoPanels)
            panel->showMemoText (shown);
        return;
    }

    // The screen may show it a little late; the ticks never wait for the screen.
    {
        const std::lock_guard<std::mutex> sl (textsLock);
        pendingTexts.push_back (shown);
    }
    triggerAsyncUpdate();
}

juce::String ShowEngine::shownMemoText (const juce::String& text)
{
    const int marker = text.indexOf (leftMarker);
    const auto body = marker < 0 ? text : text.substring (marker + leftMarker.length());

    auto end = body.getCharPointer();
    for (int characters = 0, lines = 1; !end.isEmpty() && characters < shownMemoCharacters; ++characters)
    {
        if (*end == '\n' && ++lines > shownMemoLines)
            break;
        ++end;
    }
    if (end.isEmpty())
        return text;

    const juce::String beginning (body.getCharPointer(), end);
    return marker < 0 ? beginning : leftMarker + beginning;
}

void ShowEngine::handleAsyncUpdate()
{
    std::vector<juce::String> texts;
    {
        const std::lock_guard<std::mutex> sl (textsLock);
        texts.swap (pendingTexts);
    }
    for (const auto& text : texts)
        for (auto* panel : memoPanels)
            panel->showMemoText (text);
}

void ShowEngine::trigger (const Fired& cue, const juce::String& preset, double fade)
{
    const float bpm = tempo.load();
    lightingControlTable->setTempo (bpm);
    lightingControlTable->triggerPreset (cue.bank.toRawUTF8(), preset.toRawUTF8(), (float)fade);
}

juce::StringArray ShowEngine::countInTexts (const TimelineMemo& memo, int beats)
{
    // The memo panels drop everything before the left-alignment marker, so a left-aligned
    // memo's count-in puts the marker in front of its numbers.
    auto text = memo.getDisplayText();
    juce::String marker;
    if (text.contains (leftMarker))
    {
        marker = leftMarker;
        text = text.fromFirstOccurrenceOf (leftMarker, false, false);
    }

    // Each beat's numbers are those of the next beat behind one more: built from the last
    // beat back, each text costs only its own length.
    std::vector<juce::String> fromTheLast;
    juce::String numbers;
    for (int left = 1; left <= beats; ++left)
    {
        numbers = juce::String (left) + "    " + numbers;
        fromTheLast.push_back (marker + numbers + "\n\n" + text);
    }
    juce::StringArray texts;
    for (auto it = fromTheLast.rbegin(); it != fromTheLast.rend(); ++it)
        texts.add (std::move (*it));
    return texts;
}

void ShowEngine::appendCountIns (juce::OwnedArray<TimelineObj>& into, const TimelineMemo& memo, float bpm)
{
    // The tempo is kept to the slider's, so a beat lasts several ticks and never ages.
    const auto beat = (double)(60.0f / bpm);

    // No more beats than the memo options offer, and none that end before the track starts:
    // neither is ever seen, and a damaged row may ask for ages of them.
    const int beats = (int)std::min (
        {(double)memo.countIn, (double)ShowMemoModel::longestCountIn, std::floor (memo.time / beat) + 1.0});
    double t = memo.time - beats * beat;
    for (const auto& text : countInTexts (memo, beats))
    {
        into.add (new TimelineCountIn (t, beat, text));
        t += beat;
    }
}

ShowEngine::LoadReport ShowEngine::loadFromDb (int lightShowId, bool compareShow)
{
    LoadReport report;
    const LightShowModel lightShow (lightShowId);

    auto* table = lightingControlTable;
    if (compareShow && table != nullptr)
    {
        report.showCompared = true;
        const auto name = lightShow.getString ("LuxanShowName");
        if (!switchLightingShow (name))
        {
            report.showMissing = true;
            report.missingShow = name;
            report.usedShow = copyLightingText (table->getCurrentShowName());
        }
    }

    const auto trims = readObjects (objects, lightShowId, window.fileLength, tempo.load(), true, report);
    window.trimStart = trims.start;
    window.trimEnd = trims.end;
    return report;
}

LightShowModel::Trims ShowEngine::readObjects (juce::OwnedArray<TimelineObj>& into, int lightShowId, double fileLength,
                                               float bpm, bool checkCues, LoadReport& report)
{
    const auto trims = LightShowModel (lightShowId).getTrims (fileLength);
    auto* table = lightingControlTable;
    std::unique_ptr<LightingShowNames> names;
    if (table != nullptr && checkCues)
        names = std::make_unique<LightingShowNames> (*table);
    const juce::Font measuringFont (16.0f);

    // One query per table reads what the getters of every cue and memo would, in the same
    // order: a rebuild runs after every edit and load.
    auto& database = *KeDatabase::getInstance();
    const auto ofThisShow = " WHERE LightShowID=" + juce::String (lightShowId);
    database.forEachRow (
        "SELECT LuxanCueID, FadeOutTime, FadeInTime, CueDuration, CueTime, PresetName, BankName FROM LuxanCues" +
            ofThisShow + " ORDER BY CueTime,CueDuration",
        {},
        [&] (const CppSQLite3Query& row)
        {
            const auto bank = textAt (row, 6);
            auto* cue = into.add (new TimelineCue (lightShowId, intAt (row, 0), bank, textAt (row, 5), floatAt (row, 4),
                                                   floatAt (row, 3), floatAt (row, 2), floatAt (row, 1)));
            keepWithinTrack (*cue, fileLength);
            if (names == nullptr)
                return;
            const auto problem = names->findProblem (bank, cue->presetName, cue->length > 0.0);
            if (problem.isEmpty())
                return;

            if (!report.lines.contains (problem))
            {
                if (report.lines.isNotEmpty())
                    report.lines << "\n";
                report.lines << problem;
                report.maxLineWidth =
                    std::max (report.maxLineWidth, (int)std::ceil (measuringFont.getStringWidthFloat (problem)));
            }
            cue->enabled = false;
            report.allFound = false;
        });

    database.forEachRow (
        "SELECT ShowMemoID, MemoLength, MemoTime, EndMidiEventID, StartMidiEventID, CountIn, Memo, ShortName "
        "FROM ShowMemos" +
            ofThisShow + " ORDER BY MemoTime",
        {},
        [&] (const CppSQLite3Query& row)
        {
            auto memo = std::make_unique<TimelineMemo> (lightShowId, intAt (row, 0), textAt (row, 7), textAt (row, 6),
                                                        intAt (row, 5), intAt (row, 4), intAt (row, 3),
                                                        floatAt (row, 2), floatAt (row, 1));
            keepWithinTrack (*memo, fileLength);
            if (memo->countIn >= 1)
                appendCountIns (into, *memo, bpm);
            into.add (memo.release());
        });

    return trims;
}

void ShowEngine::showLoadReport (const LoadReport& report)
{
    if (report.showMissing)
        dialogs().showMessageBox (
            Dialogs::Icon::warning, lightingProductName + " error",
            "The lighting show '" + report.missingShow +
                "' used by this track is missing. Please restore the missing show from the " + lightingProductName +
                " standalone app, or edit the track and choose a different show.\n\nFor the moment, we will use "
                "the currently loaded show '" +
                report.usedShow + "'");

    if (report.allFound || !report.showCompared)
        return;

    const juce::Font measuringFont (16.0f);
    juce::TextEditor text;
    text.setMultiLine (true, false);
    text.setReadOnly (true);
    // The keyboard stays with the box, whose OK takes Return.
    text.setWantsKeyboardFocus (false);
    text.setScrollbarsShown (false);
    text.setJustification (juce::Justification::centredLeft);
    text.setFont (measuringFont);
    text.setText (report.lines, false);
    text.setSize (report.maxLineWidth + 30, 100);
    text.setSize (report.maxLineWidth + 30, text.getTextHeight() + 30);

    Dialogs::AlertRequest request;
    request.title = "Some lighting banks/presets are missing!";
    request.customComponents.push_back (&text);
    request.buttons.push_back ({"OK", 1, juce::KeyPress::returnKey});
    dialogs().runAlertWindow (request);
}

bool ShowEngine::switchLightingShow (const juce::String& name)
{
    auto* table = lightingControlTable;
    if (table == nullptr)
        return false;

    const std::lock_guard<std::mutex> switching (showOfTheController);
    const auto wanted = showToSwitchTo (*table, name);
    if (wanted.isEmpty())
        return name.isEmpty() || name == copyLightingText (table->getCurrentShowName());

    dialogs().showWaitBox ("\nSwitching to lighting show '" + wanted + "'\n\nPlease wait...",
                           [&] { table->loadShow (wanted.toRawUTF8()); });
    return true;
}

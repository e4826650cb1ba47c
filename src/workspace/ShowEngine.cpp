#include "ShowEngine.h"

#include "TimelineCue.h"
#include "TimelineMemo.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/MidiEventModel.h"
#include "datastore/RowReading.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/LightingHost.h"
#include "engine/MyPlayHead.h"
#include "platform/Dialogs.h"
#include "settings/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace
{
const juce::String leftMarker ("[LEFT]");
const juce::String offPreset ("Off");

class MainPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override { return ShowEngine::getMainPlayerPosition(); }
    double getOutputLatency() override { return (double)FilePlayerProcessor::getMainOutputLatency(); }
    void stopBoth() override { FilePlayerProcessor::stopBoth (0.0); }
};

class MidiServerSender final : public ShowEngine::ChunkSender
{
public:
    void sendChunk (int chunkId) override { MidiEventModel (chunkId).send(); }
};

MainPlayer mainPlayer;
MidiServerSender midiServerSender;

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

ShowEngine::ShowEngine (juce::OwnedArray<TimelineObj>& list, TimelineWindow& timelineWindow)
    : objects (list), window (timelineWindow), player (&mainPlayer), chunkSender (&midiServerSender)
{
}

double ShowEngine::getMainPlayerPosition()
{
    return mainFilePlayer != nullptr && mainFilePlayer->hasCurrentTransport() ? mainFilePlayer->getPosition() : 0.0;
}

void ShowEngine::setPlayer (Player* p)
{
    player = p != nullptr ? p : &mainPlayer;
}

void ShowEngine::setChunkSender (ChunkSender* s)
{
    chunkSender = s != nullptr ? s : &midiServerSender;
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
    rebuildIndex();
    lastFiredTime = -1.0;
}

void ShowEngine::objectsChanged()
{
    rebuildIndex();
}

void ShowEngine::rebuildIndex()
{
    starts.clear();
    ends.clear();
    for (int i = 0; i < objects.size(); ++i)
    {
        const auto* object = objects.getUnchecked (i);
        // A time that is not a number lies in no window; left out, it cannot upset the order.
        if (!std::isnan (object->time))
            starts.push_back ({object->time, i});

        const bool hasEnd = object->getObjectType() != TimelineObj::cueType || object->length != 0.0;
        const double end = object->time + object->length;
        if (hasEnd && !std::isnan (end))
            ends.push_back ({end, i});
    }

    const auto byTime = [] (const Entry& a, const Entry& b) { return a.time < b.time; };
    std::stable_sort (starts.begin(), starts.end(), byTime);
    std::stable_sort (ends.begin(), ends.end(), byTime);

    // Ticks must not allocate: room for every object, twice, even in a catch-up.
    candidates.clear();
    candidates.reserve (starts.size() + ends.size());
    indexedCount = objects.size();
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
            player->stopBoth();
        lastScrubTime = scrubTime;
        return;
    }

    if (lightingControlTable == nullptr)
        return;

    const double now = std::max (0.0, player->getPosition() - player->getOutputLatency() + window.trimStart);
    // Below the trim start (the latency is subtracted) the window still ends at the trim
    // start; remembering that end, not now, keeps later ticks from firing it again.
    const double hi = std::max (window.trimStart, now);
    if (hi == lastFiredTime)
        return;

    // The first tick after a rebuild, and a jump back (which fires everything from the start
    // again), include the window's start; otherwise it was the end of the previous window,
    // and an object exactly on it has fired already.
    const bool wentBack = lastFiredTime > hi;
    const double lo = wentBack ? 0.0 : lastFiredTime;
    const bool loIncluded = wentBack || lastFiredTime < 0.0;

    // Sending a chunk reads the database, whose failure box runs a modal loop with ticks of
    // its own: they wait for this one, which is still walking its candidates (and so does a
    // rebuild of the list, see isFiring).
    if (firing)
        return;
    const juce::ScopedValueSetter<bool> firingNow (firing, true);

    if (indexedCount != objects.size())
        rebuildIndex();

    candidates.clear();
    appendCandidates (starts, false, lo, loIncluded, hi);
    appendCandidates (ends, true, lo, loIncluded, hi);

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
        auto& object = *objects.getUnchecked (candidate.index);
        fire (object, candidate.isEnd, !beforeWindow (object.time, lo, loIncluded) && object.time <= hi, catchingUp);
    }

    if (catchingUp)
        lightingControlTable->endCatchUp();

    lastFiredTime = hi;
}

void ShowEngine::fire (TimelineObj& object, bool isEnd, bool startIn, bool catchingUp)
{
    switch (object.getObjectType())
    {
        case TimelineObj::countInType:
            if (!isEnd)
                showText (static_cast<TimelineCountIn&> (object).text);
            else if (!startIn && object.enabled)
                showText ({});
            break;

        case TimelineObj::memoType:
        {
            const auto& memo = static_cast<const TimelineMemo&> (object);
            if (!memo.enabled)
                break;
            showText (isEnd ? juce::String() : memo.getDisplayText());
            const int chunkId = isEnd ? memo.endChunkId : memo.startChunkId;
            if (chunkId != -1)
                chunkSender->sendChunk (chunkId);
            break;
        }

        case TimelineObj::cueType:
            if (!object.enabled)
                break;
            if (!isEnd)
                trigger (object, object.presetName, object.fadeInTime);
            // A catch-up that passes a whole cue must not leave it switched on. In a normal
            // tick a cue shorter than the tick only starts.
            else if (object.length != 0.0 && (!startIn || catchingUp))
                trigger (object, offPreset, object.fadeOutTime);
            break;

        default:
            break;
    }
}

void ShowEngine::showText (const juce::String& text)
{
    const auto shown = shownMemoText (text);
    for (auto* panel : memoPanels)
        panel->showMemoText (shown);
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

void ShowEngine::trigger (const TimelineObj& cue, const juce::String& preset, double fade)
{
    lightingControlTable->setTempo (tempo);
    lightingControlTable->triggerPreset (cue.bankName.toRawUTF8(), preset.toRawUTF8(), (float)fade);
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

void ShowEngine::appendCountIns (const TimelineMemo& memo)
{
    // The tempo is kept to the slider's, so a beat lasts several ticks and never ages.
    const auto beat = (double)(60.0f / tempo);

    // No more beats than the memo options offer, and none that end before the track starts:
    // neither is ever seen, and a damaged row may ask for ages of them.
    const int beats = (int)std::min (
        {(double)memo.countIn, (double)ShowMemoModel::longestCountIn, std::floor (memo.time / beat) + 1.0});
    double t = memo.time - beats * beat;
    for (const auto& text : countInTexts (memo, beats))
    {
        objects.add (new TimelineCountIn (t, beat, text));
        t += beat;
    }
}

ShowEngine::LoadReport ShowEngine::loadFromDb (int lightShowId, bool compareShow)
{
    LoadReport report;
    const LightShowModel lightShow (lightShowId);
    const auto trims = lightShow.getTrims (window.fileLength);
    window.trimStart = trims.start;
    window.trimEnd = trims.end;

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

    std::unique_ptr<LightingShowNames> names;
    if (table != nullptr)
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
            auto* cue =
                objects.add (new TimelineCue (lightShowId, intAt (row, 0), bank, textAt (row, 5), floatAt (row, 4),
                                              floatAt (row, 3), floatAt (row, 2), floatAt (row, 1)));
            keepWithinTrack (*cue, window.fileLength);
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
            keepWithinTrack (*memo, window.fileLength);
            if (memo->countIn >= 1)
                appendCountIns (*memo);
            objects.add (memo.release());
        });

    return report;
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

    const auto current = copyLightingText (table->getCurrentShowName());
    const auto wanted = name.isEmpty() ? current : name;
    if (wanted == current)
        return true;

    if (wanted != "Default Show")
    {
        bool found = false;
        const int count = table->getNumShows();
        for (int i = 0; i < count && !found; ++i)
            found = copyLightingText (table->getShowName (i)) == wanted;
        if (!found)
            return false;
    }

    dialogs().showWaitBox ("\nSwitching to lighting show '" + wanted + "'\n\nPlease wait...",
                           [&] { table->loadShow (wanted.toRawUTF8()); });
    return true;
}

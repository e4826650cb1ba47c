#pragma once

#include "StandingPlayer.h"
#include "engine/LightingControlTable.h"
#include "workspace/show/ShowEngine.h"

#include <string>
#include <vector>

// A lighting controller in memory, installed as the program's control table for its lifetime
// (one at a time). Its shows hold banks of presets; the first show is the current one.
// Every call is recorded as a line of text ("triggerPreset Wash Red 0.5"), and so can be the
// engine's other outputs through `record`.
class FakeLighting
{
public:
    struct Bank
    {
        std::string name;
        std::vector<std::string> presets;
    };

    struct Show
    {
        std::string name;
        std::vector<Bank> banks;
    };

    explicit FakeLighting (std::vector<Show> shows = {{"Main", {{"Wash", {"Off", "Red", "Blue"}}}}});
    ~FakeLighting();

    void record (const std::string& line)
    {
        calls.push_back (line);
        stamps.push_back (juce::Time::getMillisecondCounterHiRes());
    }

    // The calls that fire or bracket (setTempo, triggerPreset, the catch-up) and what was
    // recorded with `record`; the name and count queries are left out.
    std::vector<std::string> firing() const;

    std::vector<Show> shows;
    size_t currentShow = 0;
    std::vector<std::string> calls;
    std::vector<double> stamps; // when each call came, on the millisecond counter

private:
    LightingControlTable table{};
    LightingControlTable* previous = nullptr;
};

// The engine's memo panel and chunk sender, recording into the controller's list, so that the
// order of all the engine's outputs shows in one list.
class RecordingOutputs final : public ShowEngine::MemoPanel, public ShowEngine::ChunkSender
{
public:
    explicit RecordingOutputs (FakeLighting& l) : lighting (l) {}
    void showMemoText (const juce::String& text) override { lighting.record ("memo " + text.toStdString()); }
    std::shared_ptr<const ShowEngine::Chunk> readChunk (int chunkId) override
    {
        auto chunk = std::make_shared<ShowEngine::Chunk>();
        chunk->id = chunkId;
        return chunk;
    }
    void sendChunk (const ShowEngine::Chunk& chunk, double) override
    {
        lighting.record ("chunk " + std::to_string (chunk.id));
    }

private:
    FakeLighting& lighting;
};

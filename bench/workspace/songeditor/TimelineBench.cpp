// The cost of one frame of the waveform timeline: laying out and painting a dense light show
// (2,000 cues and 500 memos on a 10-minute track) zoomed fully out and at a 10-s window, one
// step of dragging 200 selected cues, and opening a track whose overview cache file already
// exists.
#include "settings/AudioFormats.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"
#include "workspace/songeditor/WaveEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;
constexpr int trackSeconds = 600;
constexpr int editorWidth = 1272;
constexpr int editorHeight = 300;

// A 10-minute stereo track with its overview cache written, as after its first load. Made
// by the first benchmark that asks, inside its own framework initialiser.
struct BenchTrack
{
    BenchTrack()
    {
        registerAudioFormats (audioFormatManager);
        file.deleteFile();
        juce::File (file.getFullPathName() + ".luxan").deleteFile();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
        juce::AudioBuffer<float> block (2, (int)rate);
        for (int second = 0; second < trackSeconds; ++second)
        {
            for (int i = 0; i < (int)rate; ++i)
            {
                const auto envelope = (float)(0.2 + 0.7 * std::abs (std::sin (second * 0.1 + i / rate)));
                const auto v = envelope * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);
                block.setSample (0, i, v);
                block.setSample (1, i, -v);
            }
            writer->writeFromAudioSampleBuffer (block, 0, (int)rate);
        }
        writer.reset();

        WaveEditor editor;
        editor.setAudioFile (file.getFullPathName());
        const auto cache = juce::File (file.getFullPathName() + ".luxan");
        while (!cache.existsAsFile())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    ~BenchTrack()
    {
        file.deleteFile();
        juce::File (file.getFullPathName() + ".luxan").deleteFile();
    }

    juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ke-bench-timeline.wav");
};

BenchTrack& benchTrack()
{
    static BenchTrack track;
    return track;
}

// Half the cues without length, half lasting 2 s, spread evenly; memos of 1 s, some with a
// chunk, one with a count-in of 4 in every ten.
void addDenseLightShow (WaveEditor& editor)
{
    for (int i = 0; i < 2000; ++i)
        editor.objects.add (new TimelineCue (1, i + 1, "Wash", "Preset " + juce::String (i % 40), i * 0.3,
                                             i % 2 == 0 ? 0.0 : 2.0, 0.5, 1.0));
    for (int i = 0; i < 500; ++i)
        editor.objects.add (new TimelineMemo (1, i + 1, "Memo " + juce::String (i), "", i % 10 == 0 ? 4 : 0,
                                              i % 3 == 0 ? 5 : -1, -1, i * 1.2, 1.0));
}

void layoutAndPaint (benchmark::State& state, double viewStart, double viewEnd)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto& track = benchTrack();
    WaveEditor editor;
    editor.setSize (editorWidth, editorHeight);
    editor.readOnly = false;
    editor.setAudioFile (track.file.getFullPathName());
    addDenseLightShow (editor);
    editor.window.viewStart = viewStart;
    editor.window.viewEnd = viewEnd;
    editor.window.viewLength = viewEnd - viewStart;
    for (int i = 0; i < editor.objects.size(); i += 7)
        editor.objects[i]->selected = true;

    juce::Image image (juce::Image::RGB, editorWidth, editorHeight, true);
    for (auto _ : state)
    {
        editor.layoutObjects();
        juce::Graphics g (image);
        editor.paint (g);
    }
}

void BM_LayoutAndPaintZoomedOut (benchmark::State& state)
{
    layoutAndPaint (state, 0.0, trackSeconds);
}

void BM_LayoutAndPaintTenSeconds (benchmark::State& state)
{
    layoutAndPaint (state, 300.0, 310.0);
}

// One mouse step of moving 200 selected cues at a 60-s window: the move, the layout it does,
// and the repaint it asks for.
void BM_MoveDragStep (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto& track = benchTrack();
    WaveEditor editor;
    editor.setSize (editorWidth, editorHeight);
    editor.readOnly = false;
    editor.setAudioFile (track.file.getFullPathName());
    addDenseLightShow (editor);
    editor.window.viewStart = 270.0;
    editor.window.viewEnd = 330.0;
    editor.window.viewLength = 60.0;
    for (int i = 900; i < 1100; ++i)
    {
        auto* cue = editor.objects[i];
        cue->selected = true;
        cue->dragOriginTime = cue->time;
        editor.selection.add (cue);
    }
    // The drag's undoable action is open already: this is a later step.
    editor.mouseMode = WaveEditor::moveMode;
    editor.firstDragStep = false;
    editor.dragStartX = 600;

    juce::Image image (juce::Image::RGB, editorWidth, editorHeight, true);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    int step = 0;
    for (auto _ : state)
    {
        const juce::Point<float> position ((float)(610 + (step++ % 50)), 40.0f);
        const juce::MouseEvent event (source, position, juce::ModifierKeys::leftButtonModifier,
                                      juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &editor, &editor, now,
                                      {600.0f, 40.0f}, now, 1, false);
        editor.mouseDrag (event);
        juce::Graphics g (image);
        editor.paint (g);
    }
}

void BM_OpenTrackWithCache (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto& track = benchTrack();
    WaveEditor editor;
    editor.setSize (editorWidth, editorHeight);
    for (auto _ : state)
    {
        editor.setAudioFile (track.file.getFullPathName());
        benchmark::DoNotOptimize (editor.overview.getThumbnail().isFullyLoaded());
    }
}
} // namespace

BENCHMARK (BM_LayoutAndPaintZoomedOut)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LayoutAndPaintTenSeconds)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MoveDragStep)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenTrackWithCache)->Unit (benchmark::kMillisecond);

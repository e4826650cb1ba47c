// A stand-in for the lighting controller: a VST 2 plug-in that passes its audio through, takes
// MIDI, and hands the host the lighting control table through the effect's user pointer. Its
// shows, banks and presets, its version and whether it offers the table at all come from a
// data file beside the plug-in file ("<plug-in file name>.standin"), so tests can install
// old, broken and current controllers. The bundled one's file says "rig=user": its shows, banks
// and presets are then the user's rig, in their configuration folder (RigFile.h). Every table call and every tempo it
// sees while processing is appended to a log. With KE_STANDIN_LOG_CLOCK=1 each line starts with the time of the call,
// milliseconds on the monotonic clock with three decimals and a space (the clock of
// juce::Time::getMillisecondCounterHiRes), so that a benchmark can set the lights against what was heard.
//
// It is a small real lighting controller: each preset is a look, the levels it gives the
// channels of its bank on one DMX universe, reached by fading from where the bank stands, and
// the look goes out to OLA's daemon from a thread of its own (LightOutput).
//
// Its editor, a small window of its own drawn with Xlib, shows what a user needs of it: which
// show it has loaded, the last preset it was told to fire, whether light goes out, the lines of
// its data file it had to skip, and the levels of the universe's first channels.
//
// Threads: the host calls the table and the editor on its message thread, processReplacing on
// its audio thread; triggerPreset, the catch-up calls and loadShow may come from any thread; the exported
// fire functions call the host's callbacks from a thread of their own.
#include "LightOutput.h"
#include "LightRig.h"
#include "RigFile.h"
#include "engine/LightingControlTable.h"

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include <X11/Xlib.h>

#ifndef KE_STANDIN_PRODUCT
#define KE_STANDIN_PRODUCT "Kestrune Active"
#endif
#ifndef KE_STANDIN_VENDOR
#define KE_STANDIN_VENDOR "quarnet"
#endif
#ifndef KE_STANDIN_VERSION
#define KE_STANDIN_VERSION "2.2.0"
#endif
#ifndef KE_STANDIN_UNIQUE_ID
#define KE_STANDIN_UNIQUE_ID 0x4b654c74
#endif

#define KE_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
using Bank = RigBank;
using Show = RigShow;

// The controller's whole state: one per loaded plug-in file, shared by its effects, as the
// table's plain functions carry no instance.
struct Controller
{
    std::mutex lock;
    bool loaded = false;
    std::string pluginPath;
    std::string logPath;
    bool logClock = false;
    int versionField = 0;
    bool offersTable = true;
    std::vector<Show> shows;
    size_t currentShow = 0;
    std::atomic<LightingHostCallbacks*> callbacks{nullptr};
    // Returned texts live here until the next call: the host copies them at once.
    std::string returned;
    float lastProcessTempo = -1.0f;
    // "Bank: Preset" and its fade, of the last trigger; empty before the first.
    std::string lastPreset, lastFade;
    unsigned int universe = 1;
    // What is wrong with the data file's and the rig's lines, as the window and the log tell it.
    RigProblems problems;
    // Runs while an effect is open; made and destroyed outside `lock`, which its thread takes.
    std::unique_ptr<LightOutput> output;
    int openEffects = 0;
};

Controller controller;

// "a.b.c" as the effect's version field: byte 2 = a, byte 1 = b, byte 0 = c.
int parseVersion (const std::string& text)
{
    const auto parts = splitText (text, '.');
    int bytes[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size() && i < 3; ++i)
        bytes[i] = std::atoi (parts[i].c_str()) & 0xff;
    return (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? std::string (".") : path.substr (0, slash);
}

std::string resolveBeside (const std::string& folder, const std::string& path)
{
    return (!path.empty() && path[0] == '/') ? path : folder + "/" + path;
}

void writeLog (const std::string& line)
{
    if (controller.logPath.empty())
        return;
    // Taken before the file is opened: the time is the call's, not the disk's.
    timespec now{};
    if (controller.logClock)
        clock_gettime (CLOCK_MONOTONIC, &now);
    if (auto* file = std::fopen (controller.logPath.c_str(), "a"))
    {
        if (controller.logClock)
            std::fprintf (file, "%.3f ", (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1.0e6);
        std::fprintf (file, "%s\n", line.c_str());
        std::fclose (file);
    }
}

std::string formatFloat (float value)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.3f", (double)value);
    return text;
}

// Reads the data file once, on the first effect created, and the user's rig when it says the
// looks are theirs (see RigFile.h). KE_STANDIN_LOG names another log.
void loadController()
{
    if (controller.loaded)
        return;
    controller.loaded = true;

    Dl_info info{};
    if (dladdr ((void*)&loadController, &info) != 0 && info.dli_fname != nullptr)
        controller.pluginPath = info.dli_fname;

    controller.versionField = parseVersion (KE_STANDIN_VERSION);

    auto dataPath = controller.pluginPath;
    const auto dot = dataPath.find_last_of ('.');
    if (dot != std::string::npos && dot > dataPath.find_last_of ('/') + 1)
        dataPath = dataPath.substr (0, dot);
    dataPath += ".standin";
    const auto folder = folderOf (dataPath);

    auto own = readRigFile (dataPath, RigLines::controllerFile);
    if (!own.version.empty())
        controller.versionField = parseVersion (own.version);
    controller.offersTable = own.offersTable;
    if (!own.log.empty())
        controller.logPath = resolveBeside (folder, own.log);
    controller.problems = own.problems;
    controller.universe = own.universe;
    controller.shows = std::move (own.shows);

    if (own.looksAreUsers)
    {
        const auto rigPath = userRigFile (dataPath.substr (dataPath.find_last_of ('/') + 1));
        const auto problem =
            rigPath.empty() ? std::string ("no home folder for the rig") : makeUserRigIfMissing (rigPath, own.demo);
        if (problem.empty())
        {
            auto users = readRigFile (rigPath, RigLines::looksOnly);
            controller.problems.addAll (users.problems);
            controller.universe = users.universe;
            controller.shows = std::move (users.shows);
        }
        else
        {
            controller.problems.add ("The demo rig is shown: " + problem);
        }
    }

    if (const char* logOverride = std::getenv ("KE_STANDIN_LOG"))
        controller.logPath = logOverride;
    if (const char* clock = std::getenv ("KE_STANDIN_LOG_CLOCK"))
        controller.logClock = std::strcmp (clock, "1") == 0;

    for (auto& problem : controller.problems.lines())
        writeLog (problem);
}

Show* currentShow()
{
    return controller.currentShow < controller.shows.size() ? &controller.shows[controller.currentShow] : nullptr;
}

// The look on the universe now; takes the lock.
DmxLook currentLook (double now)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    DmxLook look;
    look.universe = controller.universe;
    if (auto* show = currentShow())
    {
        look.levels = show->rig.levelsAt (now);
        look.fading = show->rig.isFading (now);
    }
    return look;
}

void wakeOutput()
{
    if (controller.output != nullptr)
        controller.output->wake();
}

const Bank* findBank (const char* name)
{
    if (auto* show = currentShow())
        for (auto& bank : show->banks)
            if (name != nullptr && bank.name == name)
                return &bank;
    return nullptr;
}

const char* returnText (const std::string& text)
{
    controller.returned = text;
    return controller.returned.c_str();
}

std::string quoted (const char* text)
{
    return std::string ("'") + (text != nullptr ? text : "(null)") + "'";
}

//==============================================================================
void registerHostCallbacks (LightingHostCallbacks* callbacks)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    controller.callbacks = callbacks;
    writeLog (std::string ("registerHostCallbacks ") + (callbacks != nullptr ? "set" : "null"));
}

void setTempo (float bpm)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    writeLog ("setTempo " + formatFloat (bpm));
}

void reservedEntry() {}

int getNumShows()
{
    std::lock_guard<std::mutex> sl (controller.lock);
    const int count = (int)controller.shows.size();
    writeLog ("getNumShows -> " + std::to_string (count));
    return count;
}

const char* getCurrentShowName()
{
    std::lock_guard<std::mutex> sl (controller.lock);
    auto* show = currentShow();
    writeLog ("getCurrentShowName");
    return returnText (show != nullptr ? show->name : std::string());
}

const char* getShowName (int index)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    writeLog ("getShowName " + std::to_string (index));
    if (index < 0 || index >= (int)controller.shows.size())
        return returnText ({});
    return returnText (controller.shows[(size_t)index].name);
}

int loadShow (const char* name)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    writeLog ("loadShow " + quoted (name));
    for (size_t i = 0; i < controller.shows.size(); ++i)
    {
        if (name != nullptr && controller.shows[i].name == name)
        {
            // The show that goes takes its light with it; the new one starts dark.
            if (i != controller.currentShow)
            {
                if (auto* old = currentShow())
                    old->rig.blackout();
                controller.shows[i].rig.blackout();
                controller.currentShow = i;
                wakeOutput();
            }
            return 1;
        }
    }
    return 0;
}

int getNumBanks()
{
    std::lock_guard<std::mutex> sl (controller.lock);
    auto* show = currentShow();
    const int count = show != nullptr ? (int)show->banks.size() : 0;
    writeLog ("getNumBanks -> " + std::to_string (count));
    return count;
}

const char* getBankName (int index)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    writeLog ("getBankName " + std::to_string (index));
    auto* show = currentShow();
    if (show == nullptr || index < 0 || index >= (int)show->banks.size())
        return returnText ({});
    return returnText (show->banks[(size_t)index].name);
}

int getNumPresets (const char* bankName)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    auto* bank = findBank (bankName);
    const int count = bank != nullptr ? (int)bank->presets.size() : 0;
    writeLog ("getNumPresets " + quoted (bankName) + " -> " + std::to_string (count));
    return count;
}

const char* getPresetName (const char* bankName, int index)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    writeLog ("getPresetName " + quoted (bankName) + " " + std::to_string (index));
    auto* bank = findBank (bankName);
    if (bank == nullptr || index < 0 || index >= (int)bank->presets.size())
        return returnText ({});
    return returnText (bank->presets[(size_t)index]);
}

void triggerPreset (const char* bankName, const char* presetName, float fadeSeconds)
{
    std::lock_guard<std::mutex> sl (controller.lock);
    writeLog ("triggerPreset " + quoted (bankName) + " " + quoted (presetName) + " " + formatFloat (fadeSeconds));
    controller.lastPreset =
        std::string (bankName != nullptr ? bankName : "") + ": " + (presetName != nullptr ? presetName : "");
    char fade[64];
    std::snprintf (fade, sizeof (fade), "fade %.2f s", (double)fadeSeconds);
    controller.lastFade = fade;
    if (auto* show = currentShow(); show != nullptr && bankName != nullptr && presetName != nullptr)
        show->rig.trigger (bankName, presetName, fadeSeconds, LightOutput::now());
    wakeOutput();
}

void beginCatchUp()
{
    std::lock_guard<std::mutex> sl (controller.lock);
    writeLog ("beginCatchUp");
    if (auto* show = currentShow())
        show->rig.beginCatchUp (LightOutput::now());
}

void endCatchUp()
{
    std::lock_guard<std::mutex> sl (controller.lock);
    writeLog ("endCatchUp");
    if (auto* show = currentShow())
        show->rig.endCatchUp();
    wakeOutput();
}

LightingControlTable controlTable = {registerHostCallbacks, setTempo,      reservedEntry, reservedEntry, getNumShows,
                                     getCurrentShowName,    getShowName,   loadShow,      getNumBanks,   getBankName,
                                     getNumPresets,         getPresetName, triggerPreset, beginCatchUp,  endCatchUp};

//==============================================================================
// The editor's bars: the levels of the universe's first channels.
constexpr int barChannels = 12;
// Skipped lines beyond these are counted, not listed.
constexpr size_t listedSkippedLines = 4;

// The editor keeps the width it always had, so that it still fits beside the main window: a
// longer line wraps at a word, counted in the 6-pixel cells of X's "fixed" font.
constexpr size_t editorColumns = 27;

std::vector<std::string> wrapped (const std::string& line)
{
    std::vector<std::string> lines;
    auto rest = line;
    while (rest.size() > editorColumns)
    {
        auto cut = rest.rfind (' ', editorColumns);
        if (cut == std::string::npos || cut <= 2)
            cut = editorColumns;
        lines.push_back (rest.substr (0, cut));
        rest = "  " + trimmedText (rest.substr (cut));
    }
    lines.push_back (rest);
    return lines;
}

// The lines the editor shows, one a line, then a last line "Levels 1-12: ..." for its bars.
std::string editorText()
{
    const auto look = currentLook (LightOutput::now());
    std::lock_guard<std::mutex> sl (controller.lock);
    auto* show = currentShow();
    std::string text = std::string (KE_STANDIN_PRODUCT) + " (stand-in)\n";
    text += "Show: " + (show != nullptr ? show->name : std::string ("none")) + "\n";
    if (controller.lastPreset.empty())
        text += "Last preset: none yet\n";
    else
        text += "Last preset:\n  " + controller.lastPreset + "\n  " + controller.lastFade + "\n";

    if (controller.output != nullptr && controller.output->isConnected())
        text += "Light output: universe " + std::to_string (controller.universe) + " through OLA\n";
    else
        text += "No light output: OLA is not running\n";

    const auto& skipped = controller.problems.told();
    for (size_t i = 0; i < skipped.size() && i < listedSkippedLines; ++i)
        text += skipped[i] + "\n";
    if (controller.problems.count() > listedSkippedLines)
        text += "... and " + withThousands (controller.problems.count() - listedSkippedLines) + " more skipped lines\n";

    text += "Levels 1-" + std::to_string (barChannels) + ":";
    for (int i = 0; i < barChannels; ++i)
        text += " " + std::to_string (look.levels[(size_t)i]);
    return text + "\n";
}

// A child window of the host's window, on a display connection of its own. The host asks for
// its size before opening it and calls it idle about fifty times a second: it draws again
// when the display asks or the text has changed.
class Editor
{
public:
    static constexpr short width = 180, barsHeight = 74, lineHeight = 16;

    // Room for the text lines it can show and the bars below them: the name, the show, the last
    // preset's three lines, the output's two and the skipped lines of the data file.
    static short heightFor (const RigProblems& problems)
    {
        const auto& skippedLines = problems.told();
        size_t lines = 7;
        for (size_t i = 0; i < skippedLines.size() && i < listedSkippedLines; ++i)
            lines += wrapped (skippedLines[i]).size();
        if (problems.count() > listedSkippedLines)
            ++lines;
        return (short)(16 + lineHeight * (int)lines + barsHeight);
    }

    bool open (void* parent)
    {
        close();
        display = XOpenDisplay (nullptr);
        if (display == nullptr || parent == nullptr)
            return false;
        const int screen = DefaultScreen (display);
        window = XCreateSimpleWindow (display, (Window)(uintptr_t)parent, 0, 0, width, (unsigned)rect.bottom, 0,
                                      BlackPixel (display, screen), WhitePixel (display, screen));
        XSelectInput (display, window, ExposureMask);
        XMapWindow (display, window);
        context = XCreateGC (display, window, 0, nullptr);
        XSetForeground (display, context, BlackPixel (display, screen));
        barColour = BlackPixel (display, screen);
        XColor colour{}, exact{};
        if (XAllocNamedColor (display, DefaultColormap (display, screen), "dark orange", &colour, &exact) != 0)
            barColour = colour.pixel;
        black = BlackPixel (display, screen);
        drawn.clear();
        XFlush (display);
        return true;
    }

    void close()
    {
        if (display == nullptr)
            return;
        if (context != nullptr)
            XFreeGC (display, context);
        if (window != 0)
            XDestroyWindow (display, window);
        XCloseDisplay (display);
        display = nullptr;
        context = nullptr;
        window = 0;
        drawn.clear();
    }

    void idle()
    {
        if (display == nullptr)
            return;
        bool exposed = false;
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            exposed = exposed || event.type == Expose;
        }
        auto text = editorText();
        if (exposed || text != drawn)
            draw (text);
    }

    // What the window shows now; empty while it is closed.
    std::string shown() const { return drawn; }

    ERect rect{0, 0, 96, width};

private:
    void draw (const std::string& text)
    {
        XClearWindow (display, window);
        int y = 18;
        size_t start = 0;
        std::string line;
        for (auto end = text.find ('\n'); end != std::string::npos; end = text.find ('\n', start))
        {
            line = text.substr (start, end - start);
            start = end + 1;
            if (start >= text.size())
                break; // the last line is the bars'
            for (auto& part : wrapped (line))
            {
                XDrawString (display, window, context, 8, y, part.c_str(), (int)part.size());
                y += lineHeight;
            }
        }
        drawBars (line, rect.bottom - barsHeight + 4);
        XFlush (display);
        drawn = text;
    }

    // A bar a channel, its level as its height.
    void drawBars (const std::string& levelsLine, int top)
    {
        const int barHeight = barsHeight - 26, step = (width - 16) / barChannels;
        auto levels = levelsLine.substr (levelsLine.find (':') + 1);
        for (int i = 0; i < barChannels; ++i)
        {
            const int x = 8 + i * step;
            const int level = std::atoi (splitText (trimmedText (levels), ' ')[(size_t)i].c_str());
            const int height = level * barHeight / 255;
            XSetForeground (display, context, black);
            XDrawRectangle (display, window, context, x, top, (unsigned)step - 4, (unsigned)barHeight);
            if (height > 0)
            {
                XSetForeground (display, context, barColour);
                XFillRectangle (display, window, context, x + 1, top + barHeight - height + 1, (unsigned)step - 5,
                                (unsigned)height);
            }
            XSetForeground (display, context, black);
            // Two-digit numbers side by side would run together: the first and every fourth.
            if (i == 0 || (i + 1) % 4 == 0)
            {
                const auto number = std::to_string (i + 1);
                XDrawString (display, window, context, x, top + barHeight + 14, number.c_str(), (int)number.size());
            }
        }
    }

    Display* display = nullptr;
    Window window = 0;
    GC context = nullptr;
    unsigned long barColour = 0, black = 0;
    std::string drawn;
};

struct EffectState
{
    audioMasterCallback host = nullptr;
    Editor editor;
};

// The editor last opened, for the test hook below.
std::atomic<Editor*> openEditor{nullptr};

EffectState* stateOf (AEffect* effect)
{
    return static_cast<EffectState*> (effect->object);
}

void copyText (void* destination, const char* text, size_t capacity)
{
    std::strncpy (static_cast<char*> (destination), text, capacity - 1);
    static_cast<char*> (destination)[capacity - 1] = 0;
}

VstIntPtr dispatcher (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case effOpen:
            return 0;
        case effClose:
        {
            if (openEditor.load() == &stateOf (effect)->editor)
                openEditor = nullptr;
            stateOf (effect)->editor.close();
            delete stateOf (effect);
            delete effect;
            // The last effect closed ends the output with a blackout; outside the lock, which
            // the output's thread takes.
            std::unique_ptr<LightOutput> ending;
            {
                std::lock_guard<std::mutex> sl (controller.lock);
                if (--controller.openEffects == 0)
                    ending = std::move (controller.output);
            }
            return 0;
        }
        case effEditGetRect:
        {
            auto& editor = stateOf (effect)->editor;
            std::lock_guard<std::mutex> sl (controller.lock);
            editor.rect.bottom = Editor::heightFor (controller.problems);
            *static_cast<ERect**> (ptr) = &editor.rect;
            return 1;
        }
        case effEditOpen:
            if (!stateOf (effect)->editor.open (ptr))
                return 0;
            openEditor = &stateOf (effect)->editor;
            return 1;
        case effEditClose:
            if (openEditor.load() == &stateOf (effect)->editor)
                openEditor = nullptr;
            stateOf (effect)->editor.close();
            return 0;
        case effEditIdle:
            stateOf (effect)->editor.idle();
            return 0;
        case effGetEffectName:
        case effGetProductString:
            copyText (ptr, KE_STANDIN_PRODUCT, 32);
            return 1;
        case effGetVendorString:
            copyText (ptr, KE_STANDIN_VENDOR, 32);
            return 1;
        case effGetVendorVersion:
            return controller.versionField;
        case effGetPlugCategory:
            return 1; // an effect, not a shell
        case effGetVstVersion:
            return 2400;
        case effCanDo:
            return (ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "receiveVstMidiEvent") == 0) ? 1 : 0;
        case effProcessEvents:
            return 1;
        default:
            return 0;
    }
}

void processReplacing (AEffect* effect, float** inputs, float** outputs, int numFrames)
{
    auto* state = stateOf (effect);
    if (state->host != nullptr)
    {
        auto* time =
            reinterpret_cast<VstTimeInfo*> (state->host (effect, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f));
        if (time != nullptr && (time->flags & kVstTempoValid) != 0)
        {
            const auto tempo = (float)time->tempo;
            // Only changes are written: the log is a file, and this runs once a block.
            if (tempo != controller.lastProcessTempo)
            {
                controller.lastProcessTempo = tempo;
                std::lock_guard<std::mutex> sl (controller.lock);
                writeLog ("processTempo " + formatFloat (tempo));
            }
        }
    }

    for (int channel = 0; channel < 2; ++channel)
        if (outputs[channel] != inputs[channel])
            std::memcpy (outputs[channel], inputs[channel], sizeof (float) * (size_t)numFrames);
}

float getParameter (AEffect*, int)
{
    return 0.0f;
}

void setParameter (AEffect*, int, float) {}

void fireFromOwnThread (bool startStop)
{
    std::thread caller (
        [startStop]
        {
            if (auto* callbacks = controller.callbacks.load())
            {
                auto* function = startStop ? callbacks->startStop : callbacks->rewind;
                if (function != nullptr)
                    function();
            }
        });
    caller.join();
}
} // namespace

KE_EXPORT AEffect* VSTPluginMain (audioMasterCallback host)
{
    {
        std::lock_guard<std::mutex> sl (controller.lock);
        loadController();
        if (controller.openEffects++ == 0)
            controller.output = std::make_unique<LightOutput> (makeOlaSender (olaPortFromEnvironment()), currentLook);
    }

    auto* effect = new AEffect();
    std::memset (effect, 0, sizeof (AEffect));
    effect->magic = kEffectMagic;
    effect->dispatcher = dispatcher;
    effect->process = processReplacing;
    effect->processReplacing = processReplacing;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    effect->numInputs = 2;
    effect->numOutputs = 2;
    effect->flags = effFlagsCanReplacing | effFlagsHasEditor;
    auto* state = new EffectState();
    state->host = host;
    effect->object = state;
    effect->user = controller.offersTable ? &controlTable : nullptr;
    effect->uniqueID = KE_STANDIN_UNIQUE_ID;
    effect->version = controller.versionField;
    return effect;
}

// Test hooks: the controller asks the host to start or stop, or to rewind, from a thread of
// its own, and returns once the host's callback has returned.
KE_EXPORT void keStandInFireStartStop()
{
    fireFromOwnThread (true);
}

KE_EXPORT void keStandInFireRewind()
{
    fireFromOwnThread (false);
}

// Test hook: the lines the open editor shows, one a line; empty while no editor is open.
KE_EXPORT const char* keStandInEditorText()
{
    static std::string text;
    auto* editor = openEditor.load();
    text = editor != nullptr ? editor->shown() : std::string();
    return text.c_str();
}

#pragma once

// The lighting controller's table of plain functions, reached through the user pointer of its
// VST 2 effect record, and the host's two callbacks handed to it. The layout is shared with
// the controller, so this header holds plain declarations only. Texts are zero-terminated
// UTF-8; a returned text is only valid until the next call, so the host copies it at once.
struct LightingHostCallbacks
{
    void (*startStop)();
    void (*rewind)();
};

struct LightingControlTable
{
    void (*registerHostCallbacks) (LightingHostCallbacks*); // the controller keeps the pointer
    void (*setTempo) (float bpm);
    void (*unused2)();
    void (*unused3)();
    int (*getNumShows)();
    const char* (*getCurrentShowName)();
    const char* (*getShowName) (int index);
    int (*loadShow) (const char* name);
    int (*getNumBanks)(); // of the current show
    const char* (*getBankName) (int index);
    int (*getNumPresets) (const char* bank);
    const char* (*getPresetName) (const char* bank, int index);
    void (*triggerPreset) (const char* bank, const char* preset, float fadeSeconds);
    void (*beginCatchUp)();
    void (*endCatchUp)();
};

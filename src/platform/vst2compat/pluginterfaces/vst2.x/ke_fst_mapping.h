#pragma once

// FST declares the speaker arrangement with an open array, while JUCE allocates and fills
// it as a struct with eight speakers inline. With the open array, JUCE writes past the end
// of its allocation as soon as a plug-in is started, so the struct gets its fixed layout.
#define FST2VST 1
#define VstSpeakerArrangement keFstOpenSpeakerArrangement
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

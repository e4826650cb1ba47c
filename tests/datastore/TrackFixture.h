#pragma once

#include "LibraryFixture.h"

// An open library with a temporary media folder (its path holds an apostrophe, which must
// be harmless) and a folder of source files to import from.
class TrackFixture : public LibraryFixture
{
protected:
    TrackFixture();

    // A short WAV file of the given length at 48 kHz below the sources folder; `level`
    // makes files of one length differ.
    juce::File writeWav (const juce::String& relativePath, double seconds = 0.25, float level = 0.1f);

    juce::File mediaFile (const juce::String& relativePath) const { return media.getChildFile (relativePath); }

    juce::File media;
    juce::File sources;
};

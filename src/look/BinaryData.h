#pragma once

#include <juce_core/juce_core.h>

// The images compiled into the program, asked for by resource name ("add_48x_png") or by the
// file name they were drawn as ("add_48x.png"). The bytes are constant program data.
namespace BinaryData
{
// The bytes of the named image and their count, or null and 0 for a null, empty or unknown name.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace BinaryData

// A file name as a resource name: every '.' becomes '_' and every '-' is dropped.
juce::String resourceNameForFile (const juce::String& fileName);

// getNamedResource for the resource name of that file name.
const char* getImageDataForFile (const juce::String& fileName, int& dataSizeInBytes);

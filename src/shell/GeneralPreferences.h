#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace juce
{
class Component;
}

// What the "General" page of the preferences edits: one Value per row, filled from the
// settings when the page is built, and every change stored at once, copied into the
// process-wide value and applied. The page's rows are bound to these Values; tests set them
// directly.
//
// Message thread only; changes arrive asynchronously through the message loop.
class GeneralPreferences : private juce::Value::Listener
{
public:
    // Runs the media-library copy from one folder to another; true when everything arrived,
    // else `failures` holds what did not.
    using MediaCopier = std::function<bool (const juce::File& from, const juce::File& to, juce::StringArray& failures)>;

    GeneralPreferences();
    ~GeneralPreferences() override;

    juce::Value useActive, useLuxan, mediaFolder, dcRequiredToStop, fadeTime;
    juce::Value smallFont, defaultFont, largeFont, memoFont, clockFont;
    juce::Value playImmediate, exportMinGap, exportPpqn;

    // Stores the main or the contrast colour (always opaque) and rebuilds the look and feel.
    void storeColour (bool mainColour, juce::Colour);

    // True when the lighting controller now chosen differs from the one in use, which changes
    // only at the next start.
    bool lightingChoiceChanged() const;

    // The boxes' parent (the page); may stay null.
    juce::Component* parent = nullptr;

    // What the changes set off, replaceable for tests: rebuilding the look and feel, copying
    // the media library behind its progress window, and refreshing the library trees.
    std::function<void()> lookChanged;
    MediaCopier copyMediaLibrary;
    std::function<void()> mediaFolderChanged;

    // The copy the preferences run: CopyMediaLibraryTask, with the library's root-level tracks.
    static bool runMediaCopyTask (const juce::File& from, const juce::File& to, juce::StringArray& failures);

private:
    struct NumberRow
    {
        juce::Value* value;
        const char* key;
        double minimum, maximum;
        float* processValue; // null when the setting has none
        bool changesLook;
    };

    std::vector<NumberRow> numberRows();

    void valueChanged (juce::Value&) override;
    void mediaFolderEdited();
    void keepMediaFolder (const juce::String& title, const juce::String& reason);
    void storeMediaFolder (const juce::String& folder);

    int initialLightingChoice = 0;
};

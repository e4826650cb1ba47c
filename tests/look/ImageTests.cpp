/*
 * Checks the embedded image table from both ends: each listed picture must be found under its
 * resource name and, through the file-name lookup, at the very same bytes. It must then decode, as
 * an image and as a drawable, to its listed size. Misses must return null and report size zero,
 * and a name whose hash matches a known one must still miss.
 */
#include "look/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

TEST (Images, EveryImageDecodesAtItsSizeByFileAndByResourceName)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* fileName;
        const char* resourceName;
        int width;
        int height;
    };

    const Case cases[] = {
        {"add_48x.png", "add_48x_png", 48, 48},
        {"close_48x.png", "close_48x_png", 48, 48},
        {"next_48.png", "next_48_png", 48, 48},
        {"ok_48.png", "ok_48_png", 48, 48},
        {"pause_48x.png", "pause_48x_png", 48, 48},
        {"play_48x.png", "play_48x_png", 48, 48},
        {"copy_48x.png", "copy_48x_png", 48, 48},
        {"edit_48x.png", "edit_48x_png", 48, 48},
        {"first_48x.png", "first_48x_png", 48, 48},
        {"midi-green.png", "midigreen_png", 48, 48},
        {"looping.png", "looping_png", 240, 240},
        {"ke-icon.png", "keicon_png", 256, 256},
        {"ke-screenlogo.png", "kescreenlogo_png", 276, 70},
        {"refresh_48.png", "refresh_48_png", 48, 48},
        {"stop_48.png", "stop_48_png", 48, 48},
        {"zoom_48.png", "zoom_48_png", 48, 48},
        {"reload_48x.png", "reload_48x_png", 48, 48},
    };

    for (const auto& c : cases)
    {
        // The resource name drops each dash from the file name and turns the dot into an
        // underscore, so "midi-green.png" becomes "midigreen_png" and "ke-screenlogo.png" becomes
        // "kescreenlogo_png".
        EXPECT_EQ (resourceNameForFile (c.fileName), c.resourceName);

        int size = -1;
        const char* data = BinaryData::getNamedResource (c.resourceName, size);
        ASSERT_NE (data, nullptr) << c.resourceName;

        // Seeded with -1 so a lookup that never writes the size fails the comparison below.
        int sizeByFile = -1;
        // The file-name lookup must hand back the same pointer as the named lookup, not a copy.
        EXPECT_EQ (getImageDataForFile (c.fileName, sizeByFile), data) << c.fileName;
        EXPECT_EQ (sizeByFile, size) << c.fileName;

        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
        ASSERT_TRUE (image.isValid()) << c.fileName;
        EXPECT_EQ (image.getWidth(), c.width) << c.fileName;
        EXPECT_EQ (image.getHeight(), c.height) << c.fileName;

        // Drawn on a transparent ground: the corners show whatever panel is behind the picture.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << c.fileName;

        auto drawable = juce::Drawable::createFromImageData (data, (size_t)size);
        ASSERT_NE (drawable, nullptr) << c.fileName;
        EXPECT_EQ (drawable->getDrawableBounds().toNearestInt(), juce::Rectangle<int> (0, 0, c.width, c.height));
    }
}

TEST (Images, UnknownNullOrEmptyNameFindsNothingAndSizeZero)
{
    // Each of these must miss: a null name, an empty one, a file name where a resource name is
    // wanted, a resource name without its suffix, a suffix in the wrong case, and a name not in
    // the table.
    for (const char* name : {(const char*)nullptr, "", "midi-green.png", "midigreen", "add_48x_PNG", "nothing_png"})
    {
        // Seeded with a non-zero value to prove a miss writes zero rather than leaving the size
        // untouched.
        int size = 1234;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name ? name : "null");
        EXPECT_EQ (size, 0) << (name ? name : "null");
    }

    int size = 1234;
    EXPECT_EQ (getImageDataForFile ("missing_48.png", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (Images, NameSharingAHashWithAKnownImageIsStillUnknown)
{
    // One more in a byte and 31 less in the byte after it leave the hash unchanged:
    // "ok_48_qOg" hashes like "ok_48_png".
    int size = 0;
    ASSERT_NE (BinaryData::getNamedResource ("ok_48_png", size), nullptr);
    EXPECT_EQ (BinaryData::getNamedResource ("ok_48_qOg", size), nullptr);
    EXPECT_EQ (size, 0);
}

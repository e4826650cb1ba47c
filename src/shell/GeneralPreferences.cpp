/*
 * Backs the General preferences page with one Value per row. The constructor reads each setting,
 * copying usable values into the process-wide globals, seeds the Values from them and only then
 * listens to all of them. valueChanged matches the changed Value to its setting, writes the
 * setting, updates the global and calls lookChanged for font rows. storeColour does the same for
 * colours. A new media folder can first have the library copied by a worker task; cancelling, a
 * refused copy or a failed copy puts the old path back in the row. Ticking one lighting row
 * unticks the other.
 */
#include "GeneralPreferences.h"

#include "CopyMediaLibraryTask.h"
#include "MainHostWindow.h"
#include "MediaLibraryCopy.h"
#include "look/LuxanLookAndFeel.h"
#include "platform/Dialogs.h"
#include "settings/Settings.h"

namespace
{
// The setting when the file holds a usable one (copied into the process-wide value), else the
// process-wide value.
double readIntoProcessValue (const juce::String& key, float& processValue, double minimum, double maximum)
{
    // The current global is the default, so an unusable setting leaves it unchanged: fadeTime
    // "abc" keeps 1.5.
    processValue = (float)readNumberSetting (key, processValue, minimum, maximum);
    return processValue;
}

int readIntoProcessValue (const juce::String& key, int& processValue)
{
    // Only 0 or 1 is accepted; anything else keeps the current global.
    processValue = readWholeNumberSetting (key, processValue, 0, 1);
    return processValue;
}

// Text that is not a number reads as 0, which the range then lifts where 0 is not allowed.
double clampedNumber (const juce::var& text, double minimum, double maximum)
{
    // For example, a font row holding "abc" reads 0 and is stored as 6, and "150" is stored as 99.
    return juce::jlimit (minimum, maximum, text.toString().getDoubleValue());
}

bool isTicked (const juce::var& state)
{
    return (bool)state;
}

// A number row's Value starts as the text its label shows: a Value holding the number itself
// would be rewritten as text by the label it is bound to, which counts as a change and would
// store the setting (and rebuild the look) without the user touching anything.
juce::var rowText (double number)
{
    // For example, 1.5 becomes "1.5", the same text the label would write back.
    return juce::var (number).toString();
}
} // namespace

// The callbacks are std::function members: the look is rebuilt through installLookAndFeel, copies
// run through runMediaCopyTask, and a folder change refreshes the main window's library trees when
// that window exists.
GeneralPreferences::GeneralPreferences()
    : lookChanged (installLookAndFeel), copyMediaLibrary (runMediaCopyTask),
      mediaFolderChanged (
          []
          {
              if (mainWindowInstance != nullptr)
                  mainWindowInstance->refreshLibraryTrees();
          })
{
    auto& settings = userSettings();

    // Only 1 selects Kestrune Active: any other value, even one this page never writes, is
    // the LUXAN the program runs.
    if (settings.containsKey ("useOrvane"))
        useOrvaneSetting = settings.getIntValue ("useOrvane", useOrvaneSetting);
    // Kept so lightingChoiceChanged can compare the current choice with the one the page opened
    // with.
    initialLightingChoice = useOrvaneSetting == 1 ? 1 : 0;
    useActive = juce::Value (juce::var (initialLightingChoice == 1));
    useLuxan = juce::Value (juce::var (initialLightingChoice == 0));

    // Called before mediaFolderPath is read, so the row shows the path as resolved at that point.
    MainHostWindow::resolveMediaFolder();
    mediaFolder = juce::Value (juce::var (mediaFolderPath));

    // The Values are seeded before the listeners are added below, so none of these assignments
    // reaches valueChanged.
    dcRequiredToStop = juce::Value (juce::var (readIntoProcessValue ("dcRequiredToStop", dcRequiredToStopSetting)));
    fadeTime = juce::Value (rowText (readIntoProcessValue ("fadeTime", fadeTimeSetting, 0.0, maxFadeTimeSeconds)));

    for (auto [value, key, processValue] :
         {std::tuple (&smallFont, "smallFontSz", &smallFontSize),
          std::tuple (&defaultFont, "defFontSz", &defaultFontSize),
          std::tuple (&largeFont, "largeFontSz", &largeFontSize), std::tuple (&memoFont, "memoFontSz", &memoFontSize),
          std::tuple (&clockFont, "clockFontSz", &clockFontSize)})
        *value = juce::Value (rowText (readIntoProcessValue (key, *processValue, minFontSize, maxFontSize)));

    playImmediate = juce::Value (juce::var (readIntoProcessValue ("setPlayImmediate", setPlayImmediateSetting)));
    // The export settings have no global; their defaults are 5 ms and 960.
    exportMinGap = juce::Value (rowText (readNumberSetting ("exportMinGap", 5.0, 0.0, maxExportMinGapMs)));
    exportPpqn = juce::Value (rowText (readNumberSetting ("exportPpqn", 960.0, minExportPpqn, maxExportPpqn)));

    for (auto* value : {&useActive, &useLuxan, &mediaFolder, &dcRequiredToStop, &fadeTime, &smallFont, &defaultFont,
                        &largeFont, &memoFont, &clockFont, &playImmediate, &exportMinGap, &exportPpqn})
        value->addListener (this);
}

GeneralPreferences::~GeneralPreferences()
{
    for (auto* value : {&useActive, &useLuxan, &mediaFolder, &dcRequiredToStop, &fadeTime, &smallFont, &defaultFont,
                        &largeFont, &memoFont, &clockFont, &playImmediate, &exportMinGap, &exportPpqn})
        value->removeListener (this);
}

// Each row names its Value, its key, its range, the global it feeds (null for the export rows) and
// whether it changes the look (only the font rows do).
std::vector<GeneralPreferences::NumberRow> GeneralPreferences::numberRows()
{
    return {
        {&fadeTime, "fadeTime", 0.0, maxFadeTimeSeconds, &fadeTimeSetting, false},
        {&smallFont, "smallFontSz", minFontSize, maxFontSize, &smallFontSize, true},
        {&defaultFont, "defFontSz", minFontSize, maxFontSize, &defaultFontSize, true},
        {&largeFont, "largeFontSz", minFontSize, maxFontSize, &largeFontSize, true},
        {&memoFont, "memoFontSz", minFontSize, maxFontSize, &memoFontSize, true},
        {&clockFont, "clockFontSz", minFontSize, maxFontSize, &clockFontSize, true},
        {&exportMinGap, "exportMinGap", 0.0, maxExportMinGapMs, nullptr, false},
        {&exportPpqn, "exportPpqn", (double)minExportPpqn, (double)maxExportPpqn, nullptr, false},
    };
}

void GeneralPreferences::valueChanged (juce::Value& value)
{
    auto& settings = userSettings();

    if (value.refersToSameSourceAs (useActive))
    {
        // Unticking leaves both rows unticked and the choice as it was.
        if (isTicked (useActive.getValue()))
        {
            settings.setValue ("useOrvane", 1);
            // Fires valueChanged for useLuxan, which is now unticked and therefore stores nothing.
            useLuxan = false;
            useOrvaneSetting = 1;
        }
    }
    else if (value.refersToSameSourceAs (useLuxan))
    {
        if (isTicked (useLuxan.getValue()))
        {
            // Stored empty, which reads back as 0.
            settings.setValue ("useOrvane", juce::String());
            useActive = false;
            useOrvaneSetting = 0;
        }
    }
    else if (value.refersToSameSourceAs (mediaFolder))
    {
        mediaFolderEdited();
    }
    else if (value.refersToSameSourceAs (dcRequiredToStop))
    {
        dcRequiredToStopSetting = isTicked (dcRequiredToStop.getValue()) ? 1 : 0;
        settings.setValue ("dcRequiredToStop", dcRequiredToStopSetting);
    }
    else if (value.refersToSameSourceAs (playImmediate))
    {
        setPlayImmediateSetting = isTicked (playImmediate.getValue()) ? 1 : 0;
        settings.setValue ("setPlayImmediate", setPlayImmediateSetting);
    }
    else
    {
        // The row keeps the text as typed; the setting and the program get the number within
        // the range its uses need.
        for (auto& row : numberRows())
        {
            if (!value.refersToSameSourceAs (*row.value))
                continue;

            // For example, fadeTime typed as "12" stores 10 and sets the global to 10, while the
            // row still shows "12".
            const double number = clampedNumber (row.value->getValue(), row.minimum, row.maximum);
            if (row.processValue != nullptr)
                *row.processValue = (float)number;
            settings.setValue (row.key, number);

            // lookChanged may be empty, so it is tested before the call.
            if (row.changesLook && lookChanged)
                lookChanged();
            break;
        }
    }
}

void GeneralPreferences::mediaFolderEdited()
{
    const auto chosen = mediaFolder.toString();

    // Re-entering the path already in use stores it without asking about a copy.
    if (chosen != mediaFolderPath)
    {
        const int answer = dialogs().showYesNoCancelBox (
            Dialogs::Icon::question, "Copy your media library to the new location?",
            "Warning - this could overwrite existing media files in the destination folder!", "Yes", "No", "Cancel",
            parent);

        // An answer other than 0 or 1 stores the new folder without copying.
        if (answer == 0)
        {
            // Comes back here with the folder in use, which is stored again unchanged.
            mediaFolder = mediaFolderPath;
            return;
        }

        if (answer == 1)
        {
            const juce::File from (mediaFolderPath), to (chosen);

            // A non-empty text from check is the reason the copy is refused, and the folder stays
            // as it was.
            if (const auto refusal = MediaLibraryCopy::check (from, to); refusal.isNotEmpty())
            {
                keepMediaFolder ("Media library not copied", refusal);
                return;
            }

            juce::StringArray failures;
            if (!copyMediaLibrary (from, to, failures))
            {
                juce::String list;
                // At most five failures are listed: with eight, the first five are followed by
                // "(and 3 more)".
                for (int i = 0; i < juce::jmin (5, failures.size()); ++i)
                    list << "\n" << failures[i];
                if (failures.size() > 5)
                    list << "\n(and " << (failures.size() - 5) << " more)";

                keepMediaFolder ("Media library copy failed",
                                 "These could not be copied to " + to.getFullPathName() + ":" + list);
                return;
            }
        }
    }

    storeMediaFolder (chosen);
}

void GeneralPreferences::keepMediaFolder (const juce::String& title, const juce::String& reason)
{
    dialogs().showMessageBox (Dialogs::Icon::warning, title,
                              reason + "\n\nThe media folder stays " + mediaFolderPath + ".", "OK", parent);
    // Resetting the Value fires valueChanged again; the path now equals mediaFolderPath, so it is
    // stored unchanged.
    mediaFolder = mediaFolderPath;
}

void GeneralPreferences::storeMediaFolder (const juce::String& folder)
{
    // Stored before resolveMediaFolder runs, so that call sees the new setting.
    userSettings().setValue ("mediaFolder", folder);
    MainHostWindow::resolveMediaFolder();

    if (mediaFolderChanged)
        mediaFolderChanged();
}

void GeneralPreferences::storeColour (bool mainColour, juce::Colour colour)
{
    // The signed decimal text of the 32-bit ARGB value.
    userSettings().setValue (mainColour ? "keGuiColour" : "keComplementColour",
                             juce::String ((juce::int32)colour.withAlpha ((juce::uint8)255).getARGB()));

    if (lookChanged)
        lookChanged();
}

bool GeneralPreferences::lightingChoiceChanged() const
{
    // Both sides are reduced to 1 or 0: a page that opened with the other choice (0) and then had
    // the first row ticked (1) reports a change.
    return (useOrvaneSetting == 1 ? 1 : 0) != initialLightingChoice;
}

bool GeneralPreferences::runMediaCopyTask (const juce::File& from, const juce::File& to, juce::StringArray& failures)
{
    // The root-level tracks are passed so that files lying directly in the source folder are
    // copied as well.
    CopyMediaLibraryTask task ("Copying media library...", from, to, CopyMediaLibraryTask::rootLevelTracks());
    // Blocks the message thread until the worker has finished, so the failures and the result read
    // next are final.
    task.runThread();
    failures = task.getFailures();
    return task.succeeded();
}

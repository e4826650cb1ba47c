// The "General" preferences page's logic: a row's Value is set as the page would set it, the
// message loop delivers the change, and the settings, the process-wide values and the boxes
// show what happened. No window.
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "Waiting.h"
#include "settings/Settings.h"
#include "shell/GeneralPreferences.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
// Each test works inside its own temporary root. The media folder setting points there before the
// page is built, and the destructor deletes the whole root.
class GeneralPreferencesTest : public testing::Test
{
protected:
    GeneralPreferencesTest()
    {
        mediaFolder.createDirectory();
        userSettings().setValue ("mediaFolder", mediaFolder.getFullPathName());
    }
    ~GeneralPreferencesTest() override { root.deleteRecursively(); }

    // Built on first use, after a test has written the settings it starts from.
    GeneralPreferences& page()
    {
        // Built lazily so that a test can first write the settings the page reads on construction,
        // such as "useOrvane".
        if (preferences == nullptr)
        {
            preferences = std::make_unique<GeneralPreferences>();
            preferences->lookChanged = [this] { ++lookRebuilds; };
            preferences->mediaFolderChanged = [this] { ++treeRefreshes; };
            // Stands in for the library copy: it records the pair, passes copyFailures back, and
            // reports success only when that list is empty. No files are copied.
            preferences->copyMediaLibrary =
                [this] (const juce::File& from, const juce::File& to, juce::StringArray& failures)
            {
                copies.push_back ({from, to});
                failures = copyFailures;
                return copyFailures.isEmpty();
            };
        }
        return *preferences;
    }

    void set (juce::Value& value, const juce::var& newValue)
    {
        value = newValue;
        // A Value tells its listeners by a message it posts.
        pumpPostedMessages();
    }

    // Needed for the message loop that delivers Value changes.
    juce::ScopedJuceInitialiser_GUI gui;
    ScriptedDialogs dialogs;
    // Declared before mediaFolder, which is built from it; the members are initialised in
    // declaration order.
    juce::File root = makeTemporaryFolder ("kestrune-prefs");
    juce::File mediaFolder = root.getChildFile ("Media Files");
    std::unique_ptr<GeneralPreferences> preferences;

    // Count how many times the page called each hook, so a test can check exactly one call per
    // change.
    int lookRebuilds = 0, treeRefreshes = 0;
    std::vector<std::pair<juce::File, juce::File>> copies;
    juce::StringArray copyFailures;
};
} // namespace

TEST_F (GeneralPreferencesTest, NumbersAreStoredWithinTheirRangesAndTheRowKeepsTheText)
{
    // One typed entry: the row it goes into, the text typed, the settings key, the clamped value
    // expected there, the process-wide value that should follow (or null) and whether the look is
    // rebuilt.
    struct Case
    {
        juce::Value GeneralPreferences::*row;
        const char* typed;
        const char* key;
        double stored;
        const float* processValue;
        bool rebuildsLook;
    };

    // The ranges come out of these rows: the gap lies in 0 to 100, the PPQN in 4 to 2048 and the
    // fade time is at most 10. Font sizes are at least minFontSize, and empty or non-numeric text
    // gives minFontSize.
    const Case cases[] = {
        {&GeneralPreferences::exportMinGap, "200", "exportMinGap", 100.0, nullptr, false},
        {&GeneralPreferences::exportMinGap, "-3", "exportMinGap", 0.0, nullptr, false},
        {&GeneralPreferences::exportPpqn, "1", "exportPpqn", 4.0, nullptr, false},
        {&GeneralPreferences::exportPpqn, "4800", "exportPpqn", 2048.0, nullptr, false},
        {&GeneralPreferences::fadeTime, "12", "fadeTime", 10.0, &fadeTimeSetting, false},
        {&GeneralPreferences::fadeTime, "2.5", "fadeTime", 2.5, &fadeTimeSetting, false},
        {&GeneralPreferences::smallFont, "18", "smallFontSz", 18.0, &smallFontSize, true},
        // A font size is never 0, whatever was typed.
        {&GeneralPreferences::smallFont, "", "smallFontSz", minFontSize, &smallFontSize, true},
        {&GeneralPreferences::defaultFont, "ab", "defFontSz", minFontSize, &defaultFontSize, true},
        {&GeneralPreferences::largeFont, "0", "largeFontSz", minFontSize, &largeFontSize, true},
        {&GeneralPreferences::clockFont, "-5", "clockFontSz", minFontSize, &clockFontSize, true},
        {&GeneralPreferences::memoFont, "99", "memoFontSz", 99.0, &memoFontSize, true},
    };

    for (auto& c : cases)
    {
        const int rebuildsBefore = lookRebuilds;
        set (page().*c.row, juce::String (c.typed));

        // A default of -1 makes a missing key fail, since no expected value is -1.
        EXPECT_DOUBLE_EQ (userSettings().getDoubleValue (c.key, -1.0), c.stored) << c.key << " " << c.typed;
        if (c.processValue != nullptr)
            EXPECT_FLOAT_EQ (*c.processValue, (float)c.stored) << c.key << " " << c.typed;
        EXPECT_EQ (lookRebuilds - rebuildsBefore, c.rebuildsLook ? 1 : 0) << c.key;
        // The row keeps the typed text, "ab" for example, even though the stored number was
        // clamped.
        EXPECT_EQ ((page().*c.row).toString(), c.typed);
    }
}

TEST_F (GeneralPreferencesTest, TicksAreStoredAsZeroOrOne)
{
    // Ticks are stored as the text "0" or "1" and mirrored into process-wide ints.
    set (page().dcRequiredToStop, false);
    EXPECT_EQ (userSettings().getValue ("dcRequiredToStop"), "0");
    EXPECT_EQ (dcRequiredToStopSetting, 0);

    set (page().playImmediate, true);
    EXPECT_EQ (userSettings().getValue ("setPlayImmediate"), "1");
    EXPECT_EQ (setPlayImmediateSetting, 1);
}

TEST_F (GeneralPreferencesTest, LightingRowsActAsAPairAndOnlyARealSwitchAsksForARestart)
{
    // Written before page() so that the page starts with the active controller ticked.
    userSettings().setValue ("useOrvane", 1);
    auto& p = page();
    ASSERT_TRUE ((bool)p.useActive.getValue());

    set (p.useLuxan, true);
    EXPECT_TRUE (userSettings().containsKey ("useOrvane"));
    // The key is kept with an empty value, and getIntValue reads that empty text as 0.
    EXPECT_EQ (userSettings().getValue ("useOrvane"), "");
    EXPECT_EQ (userSettings().getIntValue ("useOrvane", 1), 0);
    EXPECT_FALSE ((bool)p.useActive.getValue());
    EXPECT_EQ (useOrvaneSetting, 0);
    // The choice now differs from the one at start, so a restart would be needed.
    EXPECT_TRUE (p.lightingChoiceChanged());

    // Unticking the ticked row changes nothing else.
    set (p.useLuxan, false);
    EXPECT_FALSE ((bool)p.useActive.getValue());
    EXPECT_EQ (useOrvaneSetting, 0);
    EXPECT_EQ (userSettings().getValue ("useOrvane"), "");

    // Back to the controller in use.
    set (p.useActive, true);
    EXPECT_EQ (userSettings().getValue ("useOrvane"), "1");
    EXPECT_FALSE ((bool)p.useLuxan.getValue());
    EXPECT_FALSE (p.lightingChoiceChanged());
}

TEST_F (GeneralPreferencesTest, AnyLightingValueButOneTicksLuxanWithoutARestartNotice)
{
    struct Case
    {
        const char* stored;
        bool active;
    };

    // Only the exact text "1" ticks the active row. "0", "-1", "2" and empty all tick useLuxan,
    // and a freshly built page never reports a change.
    for (auto c : {Case{"1", true}, Case{"0", false}, Case{"-1", false}, Case{"2", false}, Case{"", false}})
    {
        userSettings().setValue ("useOrvane", c.stored);
        GeneralPreferences p;
        EXPECT_EQ ((bool)p.useActive.getValue(), c.active) << c.stored;
        EXPECT_EQ ((bool)p.useLuxan.getValue(), !c.active) << c.stored;
        EXPECT_FALSE (p.lightingChoiceChanged()) << c.stored;
    }
}

TEST_F (GeneralPreferencesTest, SameFolderChosenAgainStillAsksAndCancelCopiesNothing)
{
    auto& p = page();
    ASSERT_EQ (p.mediaFolder.toString(), mediaFolder.getFullPathName() + "/");

    // The chooser gives the folder without its trailing "/".
    dialogs.answerYesNoCancel (0);
    set (p.mediaFolder, mediaFolder.getFullPathName());

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].kind, ScriptedDialogs::Kind::yesNoCancel);
    EXPECT_EQ (dialogs.shown()[0].title, "Copy your media library to the new location?");
    EXPECT_EQ (dialogs.shown()[0].message,
               "Warning - this could overwrite existing media files in the destination folder!");
    EXPECT_TRUE (copies.empty());
    // The row is put back to the stored path, trailing "/" included.
    EXPECT_EQ (p.mediaFolder.toString(), mediaFolderPath);
    EXPECT_EQ (mediaFolderPath, mediaFolder.getFullPathName() + "/");
}

TEST_F (GeneralPreferencesTest, CopyIntoTheSameFolderOrOneInsideItIsRefused)
{
    for (auto chosen : {mediaFolder, mediaFolder.getChildFile ("Live")})
    {
        dialogs.clear();
        // Answer 1 asks for a copy. Both the folder itself and a folder inside it are refused
        // after the question, so two boxes appear and no copy runs.
        dialogs.answerYesNoCancel (1);
        set (page().mediaFolder, chosen.getFullPathName());

        ASSERT_EQ (dialogs.shown().size(), 2u) << chosen.getFullPathName();
        EXPECT_EQ (dialogs.shown()[1].title, "Media library not copied");
        EXPECT_TRUE (copies.empty());
        EXPECT_EQ (mediaFolderPath, mediaFolder.getFullPathName() + "/");
        EXPECT_EQ (juce::File (userSettings().getValue ("mediaFolder")), mediaFolder);
    }
}

TEST_F (GeneralPreferencesTest, FailedCopyIsReportedAndTheOldFolderKept)
{
    const auto chosen = root.getChildFile ("Elsewhere");
    // A non-empty failure list makes the copy hook report failure.
    copyFailures = {chosen.getChildFile ("Live/Intro.wav").getFullPathName()};
    dialogs.answerYesNoCancel (1);
    set (page().mediaFolder, chosen.getFullPathName());

    ASSERT_EQ (copies.size(), 1u);
    // The hook receives the old folder as its source and the chosen one as its destination.
    EXPECT_EQ (copies[0].first, mediaFolder);
    EXPECT_EQ (copies[0].second, chosen);

    ASSERT_EQ (dialogs.shown().size(), 2u);
    EXPECT_EQ (dialogs.shown()[1].title, "Media library copy failed");
    EXPECT_TRUE (dialogs.shown()[1].message.contains (copyFailures[0]));
    EXPECT_EQ (mediaFolderPath, mediaFolder.getFullPathName() + "/");
    EXPECT_EQ (juce::File (userSettings().getValue ("mediaFolder")), mediaFolder);
    // The row goes back to the old path after the failure.
    EXPECT_EQ (page().mediaFolder.toString(), mediaFolderPath);
}

TEST_F (GeneralPreferencesTest, NewFolderIsStoredAfterACompleteCopyOrWithoutOne)
{
    struct Case
    {
        int answer;
        size_t copies;
    };

    // Answer 1 copies once and then stores the folder; answer 2 stores it without copying. Each
    // case uses its own folder name, so the second is never the same as the folder stored by the
    // first.
    for (auto c : {Case{1, 1}, Case{2, 0}})
    {
        copies.clear();
        const auto chosen = root.getChildFile ("Elsewhere" + juce::String (c.answer));
        dialogs.answerYesNoCancel (c.answer);
        const int refreshesBefore = treeRefreshes;
        set (page().mediaFolder, chosen.getFullPathName());

        EXPECT_EQ (copies.size(), c.copies) << c.answer;
        EXPECT_EQ (mediaFolderPath, chosen.getFullPathName() + "/");
        EXPECT_EQ (juce::File (userSettings().getValue ("mediaFolder")), chosen);
        // Each stored folder refreshes the media tree exactly once.
        EXPECT_EQ (treeRefreshes, refreshesBefore + 1);
    }
}

TEST_F (GeneralPreferencesTest, ColoursAreStoredOpaqueAsSignedDecimalText)
{
    // The alpha is replaced with opaque: 0x80444d5a is stored as 0xff444d5a, read as a signed
    // 32-bit int that is -0xbbb2a6 = -12300966. true selects "keGuiColour" and false selects
    // "keComplementColour".
    page().storeColour (true, juce::Colour (0x80444d5au));
    page().storeColour (false, juce::Colour (0xffd38538u));

    EXPECT_EQ (userSettings().getValue ("keGuiColour"), "-12300966");
    EXPECT_EQ (userSettings().getValue ("keComplementColour"), "-2915016");
    // Each stored colour rebuilds the look once.
    EXPECT_EQ (lookRebuilds, 2);
}

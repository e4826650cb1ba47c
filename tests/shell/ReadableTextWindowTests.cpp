// Text of the whole window measured as it is drawn with this machine's fonts: tree rows keep their
// descenders, a dialog's field names stand clear of their fields, the menu bar's titles and a
// file chooser's rows read on what lies under them, and the buttons' labels read whole.
#include "LeftOutMark.h"
#include "WindowDriver.h"

#include "engine/PluginWindow.h"
#include "look/LuxanButton.h"
#include "look/LuxanLookAndFeel.h"
#include "look/LuxanToolbar.h"
#include "look/LuxanTreeItem.h"
#include "look/Palette.h"
#include "platform/JuceDialogs.h"
#include "settings/Settings.h"
#include "shell/CommandIds.h"
#include "shell/MainHostWindow.h"
#include "shell/VertPanel.h"
#include "workspace/MemoLook.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/library/LightShowList.h"
#include "workspace/setplayer/SetMemoPanel.h"
#include "workspace/setplayer/SetPlayer.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
class ReadableText : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
    }

    WindowDriver driver;
};

// The rows of the image where anything was drawn.
juce::Range<int> inkRows (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

// The highest contrast that a pixel of the area has against the colour at its top left corner,
// which no text reaches.
float textContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto under = image.getPixelAt (area.getX(), area.getY());
    float best = 1.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, contrastRatio (image.getPixelAt (x, y), under));
    return best;
}
// Renders as the program does and notes every glyph drawn: which, where and in what font.
class GlyphRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    struct Drawn
    {
        int glyph;
        juce::Point<float> at;
        juce::Font font;
    };

    void drawGlyph (int glyph, const juce::AffineTransform& transform) override
    {
        drawn.push_back ({glyph, {transform.mat02, transform.mat12}, getFont()});
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, transform);
    }

    std::vector<Drawn> drawn;
};

// Smaller than this, text is too small to read on stage.
constexpr float smallestReadableHeight = 10.0f;

// Why the button's label does not read whole as the button draws itself, or "" when it does:
// every letter drawn, none replaced by dots, no word broken across lines, none squeezed, none
// smaller than readable, all inside the button and clear of its icon. A button that draws no letters and shows an icon
// reads when its tooltip is its label.
juce::String unreadLabel (juce::TextButton& button)
{
    const auto label = button.getButtonText();
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        button.paintEntireComponent (g, false);
    }
    const auto& drawn = recorder.drawn;

    auto* luxan = dynamic_cast<LuxanButton*> (&button);
    const bool hasIcon = luxan != nullptr && luxan->icon != nullptr;
    if (drawn.empty())
    {
        if (!hasIcon)
            return "no text and no icon";
        return button.getTooltip() == label ? juce::String()
                                            : "an icon alone, with the tooltip '" + button.getTooltip() + "'";
    }

    const auto font = drawn.front().font;
    if (font.getHorizontalScale() < 1.0f)
        return "squeezed to " + juce::String (font.getHorizontalScale());
    if (font.getHeight() < smallestReadableHeight)
        return "drawn " + juce::String (font.getHeight()) + " pixels high";

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (label, glyphs, offsets);
    std::vector<int> letters, wordOfLetter;
    int word = 0;
    for (int i = 0; i < label.length() && i < glyphs.size(); ++i)
    {
        if (juce::CharacterFunctions::isWhitespace (label[i]))
            ++word;
        else
        {
            letters.push_back (glyphs[i]);
            wordOfLetter.push_back (word);
        }
    }
    std::vector<int> drawnGlyphs;
    for (auto& glyph : drawn)
        drawnGlyphs.push_back (glyph.glyph);
    if (drawnGlyphs != letters)
        return juce::String ((int)drawnGlyphs.size()) + " glyphs drawn for " + juce::String ((int)letters.size()) +
               " letters";

    for (size_t i = 1; i < drawn.size(); ++i)
        if (wordOfLetter[i] == wordOfLetter[i - 1] && drawn[i].at.y != drawn[i - 1].at.y)
            return "a word broken across two lines";

    const float leftmost = hasIcon ? (float)button.getHeight() - luxan->iconInset : 0.0f;
    for (auto& glyph : drawn)
    {
        juce::Path outline;
        glyph.font.getTypefacePtr()->getOutlineForGlyph (glyph.glyph, outline);
        const auto ink = outline.getBoundsTransformed (
            juce::AffineTransform::scale (glyph.font.getHeight() * glyph.font.getHorizontalScale(),
                                          glyph.font.getHeight())
                .translated (glyph.at));
        if (ink.getX() < leftmost || ink.getRight() > (float)button.getWidth() || ink.getY() < 0.0f ||
            ink.getBottom() > (float)button.getHeight())
            return "a letter at " + ink.toString() + " outside the room " + juce::String (leftmost) + " to " +
                   juce::String (button.getWidth());
    }
    return {};
}

void collectButtons (juce::Component& parent, std::vector<juce::TextButton*>& buttons)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->isShowing())
            buttons.push_back (button);
        collectButtons (*child, buttons);
    }
}
} // namespace

TEST_F (ReadableText, TrackTreeRowsKeepTheirDescenders)
{
    auto& tree = libraryPanelInstance->tabs->libraryTree->tree;
    std::vector<LuxanTreeItem*> items;
    std::function<void (juce::TreeViewItem&)> walk = [&] (juce::TreeViewItem& item)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            items.push_back (dynamic_cast<LuxanTreeItem*> (item.getSubItem (i)));
            walk (*item.getSubItem (i));
        }
    };
    walk (*tree.getRootItem());
    ASSERT_GE (items.size(), 4u);

    // Each row painted with room above and below it: its text must stay inside the row.
    for (auto* item : items)
    {
        ASSERT_NE (item, nullptr);
        const int height = item->getItemHeight();
        juce::Image image (juce::Image::ARGB, 300, height + 20, true);
        juce::Graphics g (image);
        g.setOrigin (0, 10);
        item->paintItem (g, 300, height);
        const auto ink = inkRows (image);
        EXPECT_GE (ink.getStart(), 10) << item->itemName;
        EXPECT_LE (ink.getEnd(), 10 + height) << item->itemName << " in a row of " << height << " pixels";
    }

    driver.snapshot (*libraryPanelInstance, "library-tree");
}

TEST_F (ReadableText, TheNewShowDialogsFieldNamesStandClearOfTheirFields)
{
    // The request the command makes, shown by the program's real dialogs.
    Dialogs::AlertRequest request;
    driver.dialogs().answerAlert (
        [&request] (Dialogs::AlertRequest& made)
        {
            request = made;
            return 0;
        });
    libraryPanelInstance->tabs->setCurrentTabIndex (1);
    ASSERT_TRUE (driver.invokeCommand (CommandIds::newShow));
    ASSERT_EQ (request.title, "Enter the new show name:");

    bool seen = false;
    juce::Timer::callAfterDelay (
        200,
        [&]
        {
            auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (window, nullptr);
            seen = true;
            driver.snapshot (*window, "new-show-dialog");

            // The window's own drawing, its fields left out: nothing of it may lie where a
            // field will cover it.
            juce::Image image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
            {
                juce::Graphics g (image);
                static_cast<juce::Component*> (window)->paint (g);
            }
            for (auto* name : {"Name", "Folder"})
            {
                auto* field = window->getTextEditor (name);
                ASSERT_NE (field, nullptr) << name;
                const auto under = image.getPixelAt (field->getX() + field->getWidth() / 2, field->getBottom() - 2);
                int covered = 0;
                for (int y = field->getY(); y < field->getY() + 6; ++y)
                    for (int x = field->getX(); x < field->getRight(); ++x)
                        covered += image.getPixelAt (x, y) != under ? 1 : 0;
                EXPECT_EQ (covered, 0) << "pixels of the name drawn under the field '" << name << "'";
            }
            window->exitModalState (0);
        });
    JuceDialogs real;
    real.runAlertWindow (request);
    EXPECT_TRUE (seen);
}

TEST_F (ReadableText, TheMenuBarsTitlesReadOnTheBarAlsoAfterADialog)
{
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (driver.window().getMenuBarComponent());
    ASSERT_NE (bar, nullptr);
    // Tells when the bar has been drawn: a speck at its far end, drawn whenever the bar is.
    struct PaintWitness final : juce::Component
    {
        void paint (juce::Graphics&) override { painted = true; }
        bool painted = false;
    } witness;
    witness.setInterceptsMouseClicks (false, false);
    witness.setBounds (bar->getWidth() - 1, 0, 1, 1);
    bar->addAndMakeVisible (witness);

    // The keyboard in the lighting controller's window, as after start-up; the "Remote Control"
    // window opened from the menu, the bar drawn while it is up (as the pointer passing over the
    // bar would have it), then closed. The main window is left inactive, and its bar still works
    // and looks it.
    ASSERT_NE (lightingEditorWindow, nullptr);
    lightingEditorWindow->toFront (true);
    ASSERT_TRUE (driver.pumpUntil ([] { return lightingEditorWindow->isActiveWindow(); }));
    struct CloseOnceDrawn final : juce::Timer
    {
        void timerCallback() override
        {
            if (!witness.painted)
                return;
            stopTimer();
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->setVisible (false);
        }
        PaintWitness& witness;
        explicit CloseOnceDrawn (PaintWitness& w) : witness (w) {}
    } closer (witness);
    juce::MessageManager::callAsync (
        [bar, &closer, &witness]
        {
            witness.painted = false;
            bar->repaint();
            closer.startTimer (10);
        });
    ASSERT_TRUE (driver.invokeCommand (CommandIds::remoteControl));

    // What the display shows of the bar, as the window last painted it ("File", the first title,
    // and the bar under it), once the display has what was drawn.
    const auto contrastOnScreen = [&]
    {
        const auto image =
            juce::ImageFileFormat::loadFrom (driver.snapshotOfScreen (bar->getScreenBounds(), "menu-bar"));
        return image.isValid() ? textContrast (image, {2, 2, 40, bar->getHeight() - 4}) : 0.0f;
    };
    driver.pumpUntil ([&] { return contrastOnScreen() >= 4.5f; });
    EXPECT_GE (contrastOnScreen(), 4.5f);
}

TEST_F (ReadableText, AFileChoosersSizeDateAndSelectedRowRead)
{
    const auto folder = driver.executableFolder().getSiblingFile ("Chosen");
    folder.createDirectory();
    for (auto* name : {"Intro.wav", "Outro.wav"})
        folder.getChildFile (name).replaceWithText ("not really audio");

    juce::WildcardFileFilter filter ("*", "*", "all");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode |
                                            juce::FileBrowserComponent::canSelectFiles,
                                        folder.getChildFile ("Intro.wav"), &filter, nullptr);
    juce::FileChooserDialogBox box ("Choose an audio file...", {}, browser, false, juce::Colours::darkgrey);
    box.centreAroundComponent (&driver.window(), 700, 500);
    box.setVisible (true);
    ASSERT_TRUE (driver.pumpUntil ([&] { return browser.getNumSelectedFiles() == 1; }));
    driver.pump (200);
    driver.snapshot (box, "file-chooser");

    // A row drawn as the chooser draws it, selected and not.
    auto* display = browser.getDisplayComponent();
    auto* list = dynamic_cast<juce::Component*> (display);
    ASSERT_NE (list, nullptr);
    juce::Colour fills[2];
    for (bool selected : {false, true})
    {
        juce::Image row (juce::Image::ARGB, 600, 22, true);
        {
            juce::Graphics g (row);
            g.fillAll (list->findColour (juce::ListBox::backgroundColourId));
            list->getLookAndFeel().drawFileBrowserRow (g, 600, 22, folder.getChildFile ("Intro.wav"), "Intro.wav",
                                                       nullptr, "16 bytes", "1 Jan 2024 12:00", false, selected, 0,
                                                       *display);
        }
        fills[selected ? 1 : 0] = row.getPixelAt (1, 1);
        const auto sizeX = juce::roundToInt (600 * 0.7f), dateX = juce::roundToInt (600 * 0.8f);
        EXPECT_GE (textContrast (row, {40, 0, 200, 22}), 4.5f) << "name, selected " << selected;
        EXPECT_GE (textContrast (row, {sizeX, 0, dateX - sizeX, 22}), 4.5f) << "size, selected " << selected;
        EXPECT_GE (textContrast (row, {dateX, 0, 600 - dateX, 22}), 4.5f) << "date, selected " << selected;
    }
    // The selected row stands out from the others.
    EXPECT_GE (contrastRatio (fills[0], fills[1]), 3.0f) << fills[0].toString() << " against " << fills[1].toString();
}

TEST_F (ReadableText, EveryButtonOfTheSetPlayerAndTheLightShowListReadsAtTheFirstAndALargeWindowSize)
{
    // The window as the first start opens it.
    ASSERT_EQ (driver.window().getWidth(), 900);
    ASSERT_EQ (driver.window().getHeight(), 700);

    for (auto size : {juce::Point<int> (900, 700), juce::Point<int> (1600, 1000)})
    {
        driver.window().setSize (size.x, size.y);
        const auto name = juce::String (size.x) + "x" + juce::String (size.y);

        LightShowList::showTrack (driver.library().tracks.front().id);
        driver.pump (200);
        driver.snapshot (driver.content(), "light-show-list-" + name);
        std::vector<juce::TextButton*> buttons;
        collectButtons (*lightShowListInstance, buttons);
        EXPECT_EQ (buttons.size(), 8u) << name;

        driver.window().switchView (MainHostWindow::setPlayerView, driver.library().showId);
        driver.pump (200);
        driver.snapshot (driver.content(), "set-player-" + name);
        collectButtons (*setPlayerInstance, buttons);
        EXPECT_EQ (buttons.size(), 13u) << name;

        for (auto* button : buttons)
        {
            EXPECT_EQ (unreadLabel (*button), "") << name << ": '" << button->getButtonText() << "', "
                                                  << button->getWidth() << " x " << button->getHeight();
        }
    }
}

// The tip follows the real pointer, which the tests running beside this one would move.
class ButtonTipsOnOwnDisplay : public ReadableText
{
};

TEST_F (ButtonTipsOnOwnDisplay, AButtonTooNarrowForItsLabelShowsItsIconAndTellsItsLabelWhenPointedAt)
{
    // The smallest window: the light-show list's buttons have room for their icons only.
    driver.window().setSize (driver.window().getConstrainer()->getMinimumWidth(),
                             driver.window().getConstrainer()->getMinimumHeight());
    LightShowList::showTrack (driver.library().tracks.front().id);
    driver.pump (200);
    driver.snapshot (driver.content(), "light-show-list-smallest");

    for (auto* button :
         {lsEditButton, lsNewButton, lsCopyButton, lsDeleteButton, lsRewindButton, lsPlayButton, lsLoopButton})
        EXPECT_EQ (unreadLabel (*button), "") << "'" << button->getButtonText() << "', " << button->getWidth();

    // The pointer rests on "Edit": a tip with its label appears.
    juce::Desktop::setMousePosition (lsEditButton->getScreenBounds().getCentre());
    juce::TooltipWindow* tip = nullptr;
    EXPECT_TRUE (driver.pumpUntil (
        [&tip]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* window = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i));
                    window != nullptr && window->isVisible())
                    tip = window;
            return tip != nullptr;
        }));
    ASSERT_NE (tip, nullptr);
    EXPECT_EQ (tip->getTipFor (*lsEditButton), "Edit");
    driver.snapshot (*tip, "edit-tooltip");
}

namespace
{
// The size of the drawn text of each button of a toolbar that draws any, in the row's order.
std::vector<float> labelHeightsOfRow (const LuxanToolbar& row)
{
    std::vector<float> heights;
    for (auto* child : row.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->isShowing())
        {
            juce::Image image (juce::Image::ARGB, button->getWidth(), button->getHeight(), true);
            GlyphRecorder recorder (image);
            {
                juce::Graphics g (recorder);
                button->paintEntireComponent (g, false);
            }
            if (!recorder.drawn.empty())
                heights.push_back (recorder.drawn.front().font.getHeight());
        }
    return heights;
}

std::vector<LuxanToolbar*> toolbarsIn (juce::Component& parent)
{
    std::vector<LuxanToolbar*> rows;
    for (auto* child : parent.getChildren())
    {
        if (auto* row = dynamic_cast<LuxanToolbar*> (child); row != nullptr && row->isShowing())
            rows.push_back (row);
        for (auto* row : toolbarsIn (*child))
            rows.push_back (row);
    }
    return rows;
}
} // namespace

// At the first window size, a large one and the smallest: every button's label reads whole or is
// its tooltip, and a row's labels share one size.
TEST_F (ReadableText, EachButtonRowUsesOneTextSizeAndAButtonWhoseLabelDoesNotFitTellsItWhenPointedAt)
{
    const auto smallest = juce::Point<int> (driver.window().getConstrainer()->getMinimumWidth(),
                                            driver.window().getConstrainer()->getMinimumHeight());
    for (auto size : {juce::Point<int> (900, 700), juce::Point<int> (1600, 1000), smallest})
    {
        driver.window().setSize (size.x, size.y);
        const auto name = juce::String (size.x) + "x" + juce::String (size.y);
        for (const bool setPlayer : {false, true})
        {
            if (setPlayer)
                driver.window().switchView (MainHostWindow::setPlayerView, driver.library().showId);
            else
                LightShowList::showTrack (driver.library().tracks.front().id);
            driver.pump (200);
            auto& view = setPlayer ? static_cast<juce::Component&> (*setPlayerInstance)
                                   : static_cast<juce::Component&> (*lightShowListInstance);
            driver.snapshot (driver.content(), (setPlayer ? "set-player-" : "light-show-list-") + name);

            for (auto* row : toolbarsIn (view))
            {
                const auto heights = labelHeightsOfRow (*row);
                for (auto height : heights)
                    EXPECT_EQ (height, heights.front()) << name << (setPlayer ? ", set player" : ", light shows");
            }

            std::vector<juce::TextButton*> buttons;
            collectButtons (view, buttons);
            for (auto* button : buttons)
                if (unreadLabel (*button).isNotEmpty())
                    EXPECT_EQ (button->getTooltip(), button->getButtonText())
                        << name << ": '" << button->getButtonText() << "' reads " << unreadLabel (*button);
        }
    }
}

// A memo is read from the stage, first line first: a long one starts at its first line, at no
// size too small to read, and none of its words is cut at an edge of the panel.
TEST_F (ReadableText, AMemoIsShownFromItsFirstLineAtEveryWindowSize)
{
    juce::StringArray twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.add ("Line " + juce::String (i) + " of the verse");
    const juce::String memos[] = {twelve.joinIntoString ("\n"), "Gig\nOpening Tone",
                                  "A memo that says a great deal more than a single line of the panel can hold"};

    const auto smallest = juce::Point<int> (driver.window().getConstrainer()->getMinimumWidth(),
                                            driver.window().getConstrainer()->getMinimumHeight());
    for (auto size : {juce::Point<int> (900, 700), juce::Point<int> (1600, 1000), smallest})
    {
        driver.window().setSize (size.x, size.y);
        driver.window().switchView (MainHostWindow::setPlayerView, driver.library().showId);
        const auto name = juce::String (size.x) + "x" + juce::String (size.y);
        auto& label = setPlayerInstance->vertPanel->memoPanel->memoLabel;
        for (size_t m = 0; m < std::size (memos); ++m)
        {
            SetPlayer::showMemoText (memos[m]);
            driver.pump (100);
            driver.snapshot (*setPlayerInstance->vertPanel->memoPanel, "memo-" + juce::String ((int)m) + "-" + name);

            // Only what the panel shows of the label: the label may reach past it.
            const auto shown =
                label.getLocalArea (label.getParentComponent(), label.getParentComponent()->getLocalBounds())
                    .getIntersection (label.getLocalBounds());
            juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
            GlyphRecorder recorder (image);
            {
                juce::Graphics g (recorder);
                label.paintEntireComponent (g, false);
            }
            // The letters drawn: spaces and line ends draw nothing.
            std::vector<GlyphRecorder::Drawn> drawn;
            for (auto& glyph : recorder.drawn)
            {
                juce::Path outline;
                glyph.font.getTypefacePtr()->getOutlineForGlyph (glyph.glyph, outline);
                if (!outline.isEmpty())
                    drawn.push_back (glyph);
            }
            ASSERT_FALSE (drawn.empty()) << name;
            const auto font = drawn.front().font;
            EXPECT_GE (font.getHeight(), std::min (memoFontSize, MemoLabel::smallestHeight)) << name;

            // The letters drawn are the memo's from its first on, in order, each inside what
            // the panel shows; a memo cut short ends with the mark that says so.
            const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
            const auto text = label.layOut (area.getWidth() + 1.0f, area.getHeight()).shown;
            const auto mark = text.fromLastOccurrenceOf (juce::String::fromUTF8 (" \xe2\x80\xa6"), true, false);
            const int left = mark.retainCharacters ("0123456789").getIntValue();
            EXPECT_TRUE (text == memos[m] || (left > 0 && mark == leftOutMark (left) &&
                                              memos[m].startsWith (text.dropLastCharacters (mark.length()))))
                << name << ", memo " << m << ": " << text;
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getGlyphPositions (text, glyphs, offsets);
            std::vector<int> letters;
            for (int i = 0; i < text.length() && i < glyphs.size(); ++i)
                if (!juce::CharacterFunctions::isWhitespace (text[i]) && text[i] != 0xa0) // the mark's spaces
                    letters.push_back (glyphs[i]);
            ASSERT_LE (drawn.size(), letters.size()) << name;
            for (size_t i = 0; i < drawn.size(); ++i)
            {
                EXPECT_EQ (drawn[i].glyph, letters[i]) << name << ", memo " << m << ", letter " << i;
                juce::Path outline;
                drawn[i].font.getTypefacePtr()->getOutlineForGlyph (drawn[i].glyph, outline);
                const auto ink = outline.getBoundsTransformed (
                    juce::AffineTransform::scale (drawn[i].font.getHeight() * drawn[i].font.getHorizontalScale(),
                                                  drawn[i].font.getHeight())
                        .translated (drawn[i].at));
                EXPECT_TRUE (shown.toFloat().expanded (0.5f).contains (ink))
                    << name << ", memo " << m << ": a letter at " << ink.toString() << " outside " << shown.toString();
            }
            // The first line whole at least.
            EXPECT_GE (drawn.size(), (size_t)juce::StringArray::fromLines (memos[m])[0].removeCharacters (" ").length())
                << name << ", memo " << m;
        }
    }
}

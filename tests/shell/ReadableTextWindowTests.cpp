// Text of the whole window measured as it is drawn with this machine's fonts: tree rows keep their
// descenders, a dialog's field names stand clear of their fields, the menu bar's titles and a
// file chooser's rows read on what lies under them.
#include "WindowDriver.h"

#include "engine/PluginWindow.h"
#include "look/LuxanLookAndFeel.h"
#include "look/LuxanTreeItem.h"
#include "look/Palette.h"
#include "platform/JuceDialogs.h"
#include "shell/CommandIds.h"
#include "shell/MainHostWindow.h"
#include "workspace/LibraryPanel.h"
#include "workspace/LibraryTabs.h"
#include "workspace/LibraryTree.h"

#include <gtest/gtest.h>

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

    // The keyboard in the lighting controller's window, as after start-up; the "Remote Control"
    // window opened from the menu, the pointer passing over the bar while it is up (which
    // repaints the bar), then closed. The main window is left inactive, and its bar still works
    // and looks it.
    ASSERT_NE (lightingEditorWindow, nullptr);
    lightingEditorWindow->toFront (true);
    driver.pump (100);
    juce::Timer::callAfterDelay (200,
                                 [bar]
                                 {
                                     bar->repaint();
                                     juce::Timer::callAfterDelay (
                                         200,
                                         []
                                         {
                                             if (auto* modal = juce::Component::getCurrentlyModalComponent())
                                                 modal->setVisible (false);
                                         });
                                 });
    ASSERT_TRUE (driver.invokeCommand (CommandIds::remoteControl));
    driver.pump (200);

    // What the display shows of the bar, as the window last painted it.
    const auto shot = driver.snapshotOfScreen (bar->getScreenBounds(), "menu-bar");
    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid());
    // "File", the first title, and the bar under it.
    const auto contrast = textContrast (image, {2, 2, 40, bar->getHeight() - 4});
    EXPECT_GE (contrast, 4.5f);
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

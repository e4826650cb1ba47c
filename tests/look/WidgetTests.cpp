/*
 * Tests ColouredBox, LuxanButton, LuxanToolbar and KeTableListBox. Behaviour is checked by reading
 * public members, by reading snapshots of the components pixel by pixel, and by driving clicks and
 * mouse-wheel events directly. Clicks made in code arrive as messages, so pumpPostedMessages must
 * run before the listeners are checked. The helpers record deletion, record clicked buttons, and
 * strip button backgrounds so only text and icon pixels remain.
 */
#include "Waiting.h"
#include "look/ColouredBox.h"
#include "look/KeTableListBox.h"
#include "look/LuxanButton.h"
#include "look/LuxanLookAndFeel.h"
#include "look/LuxanToolbar.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace
{
// Sets the caller's flag when destroyed, so a test can tell whether an owner deleted it.
struct DeletionFlag : juce::Component
{
    explicit DeletionFlag (bool& flag) : deleted (flag) {}
    ~DeletionFlag() override { deleted = true; }
    bool& deleted;
};

struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button* b) override { clicked.add (b); }
    juce::Array<juce::Button*> clicked;
};

// Draws no button background, so only a button's text and icon reach the picture.
struct BareButtonLookAndFeel : LuxanLookAndFeel
{
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
};

// Highest alpha over the area, scanned row by row; zero for an empty area.
int maxAlphaIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, (int)image.getPixelAt (x, y).getAlpha());
    return best;
}
} // namespace

TEST (ColouredBox, IsNamedFillsItselfAndDeletesItsChildren)
{
    juce::ScopedJuceInitialiser_GUI gui;
    bool childDeleted = false;
    {
        ColouredBox box (juce::Colour (0xff336699));
        EXPECT_EQ (box.getName(), "ColouredBox");
        box.setSize (20, 10);

        auto shot = box.createComponentSnapshot (box.getLocalBounds());
        EXPECT_EQ (shot.getPixelAt (0, 0).getARGB(), 0xff336699u);
        EXPECT_EQ (shot.getPixelAt (19, 9).getARGB(), 0xff336699u);

        // colour is read at each paint, so changing it shows in the next snapshot.
        box.colour = juce::Colour (0xffff0000);
        EXPECT_EQ (box.createComponentSnapshot (box.getLocalBounds()).getPixelAt (5, 5).getARGB(), 0xffff0000u);

        // Handed over with no other owner: the flag proves the box deletes it when the box goes
        // out of scope.
        box.addAndMakeVisible (new DeletionFlag (childDeleted));
    }
    EXPECT_TRUE (childDeleted);
}

TEST (LuxanButton, IconIsTakenOnlyFromAKnownImageName)
{
    juce::ScopedJuceInitialiser_GUI gui;

    EXPECT_EQ (LuxanButton ("Text", "", "").icon, nullptr);
    EXPECT_EQ (LuxanButton ("Text", "unknown_48.png", "").icon, nullptr);

    LuxanButton button ("Play (space)", "play_48x.png", "Starts playback");
    EXPECT_EQ (button.getButtonText(), "Play (space)");
    EXPECT_EQ (button.getTooltip(), "Starts playback");
    // 2 is the inset a button gets when nothing sets it.
    EXPECT_FLOAT_EQ (button.iconInset, 2.0f);
    ASSERT_NE (button.icon, nullptr);

    auto* playIcon = button.icon.get();
    // An unknown or empty name leaves the current icon in place; only a known name replaces it,
    // with a new object.
    button.setIcon ("no-such-icon.png");
    EXPECT_EQ (button.icon.get(), playIcon);
    button.setIcon ("");
    EXPECT_EQ (button.icon.get(), playIcon);

    button.setIcon ("pause_48x.png");
    ASSERT_NE (button.icon, nullptr);
    EXPECT_NE (button.icon.get(), playIcon);
}

TEST (LuxanButton, DisabledButtonDrawsTextAtHalfAlphaAndIconAtFullOpacity)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // A large font so the text covers enough pixels to measure.
    smallFontSize = 24.0f;
    BareButtonLookAndFeel lf;

    LuxanButton button ("MMMM", "stop_48.png", "");
    button.setLookAndFeel (&lf);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setSize (220, 40);

    // The icon is the square of the button's height less the inset at its left end; the text
    // starts after it.
    const juce::Rectangle<int> iconArea (2, 2, 36, 36);
    // With height 40 and inset 2 the icon covers 2 to 38; the text area starts at 40, clear of it.
    const juce::Rectangle<int> textArea (40, 0, 180, 40);

    for (bool enabled : {true, false})
    {
        button.setEnabled (enabled);
        const auto shot = button.createComponentSnapshot (button.getLocalBounds());

        EXPECT_EQ (maxAlphaIn (shot, iconArea), 255) << enabled;
        // Disabled text must drop to about half alpha, 128 of 255, while the icon stays at 255.
        EXPECT_NEAR (maxAlphaIn (shot, textArea), enabled ? 255 : 128, 2) << enabled;
    }

    // Detached before lf goes, so the button never refers to a destroyed look and feel.
    button.setLookAndFeel (nullptr);
}

TEST (LuxanButton, IconMovesTheTextRightByTheButtonHeightLessFour)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BareButtonLookAndFeel lf;

    // The alpha-weighted mean column of the text; with an icon, only right of the icon.
    auto textCentreColumn = [&lf] (const juce::String& icon)
    {
        LuxanButton button ("I", icon, "");
        button.setLookAndFeel (&lf);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button.setSize (60, 40);
        const auto shot = button.createComponentSnapshot (button.getLocalBounds());
        button.setLookAndFeel (nullptr);

        double sum = 0.0, weight = 0.0;
        // With an icon, the scan starts at column 40 so icon pixels do not pull the mean left.
        for (int x = icon.isEmpty() ? 0 : 40; x < 60; ++x)
            for (int y = 0; y < 40; ++y)
            {
                const int a = shot.getPixelAt (x, y).getAlpha();
                sum += a * x;
                weight += a;
            }
        return sum / weight;
    };

    // The text is centred in what is left of the button: without an icon the middle of 60
    // pixels, with one the middle of the 24 pixels after 36 (minus the same right indent).
    const double plain = textCentreColumn ("");
    const double withIcon = textCentreColumn ("stop_48.png");
    EXPECT_NEAR (plain, 30.0, 2.0);
    // Height 40 less 4 is 36: without an icon the text centres at 30, with one at 36 + 24 / 2 =
    // 48, which is 18 columns further right.
    EXPECT_NEAR (withIcon - plain, 18.0, 2.0);
}

TEST (LuxanToolbar, LaysOutItsButtonGroupsByWidth)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        int width;
        int left;
        int right;
        bool stretch;
        int buttonWidth;
        std::vector<int> xs; // left group then right group
    };

    // Four left buttons at 500 pixels are 110 wide, start at 5 and step by 120. At 470 they shrink
    // to 107 with a step of 117, and when stretched at 1000 they grow to 240 with a step of 250.
    const Case cases[] = {
        {500, 4, 0, false, 110, {5, 125, 245, 365}}, {470, 4, 0, false, 107, {5, 122, 239, 356}},
        {1000, 4, 0, true, 240, {5, 255, 505, 755}}, {600, 3, 1, false, 110, {5, 125, 245, 480}},
        {600, 0, 2, false, 110, {365, 485}},         {600, 0, 3, false, 110, {250, 370, 490}},
    };

    for (const auto& c : cases)
    {
        LuxanToolbar toolbar (juce::Colours::grey);
        // A new toolbar is 100 by 56 before any layout.
        EXPECT_EQ (toolbar.getWidth(), 100);
        EXPECT_EQ (toolbar.getHeight(), 56);
        // Set before setSize so the layout done on resizing uses it.
        toolbar.stretchButtons = c.stretch;

        for (int i = 0; i < c.left; ++i)
            toolbar.addButton ("L" + juce::String (i), nullptr, {}, false);
        for (int i = 0; i < c.right; ++i)
            toolbar.addButton ("R" + juce::String (i), nullptr, {}, true);

        toolbar.setSize (c.width, 56);

        std::vector<int> xs;
        for (auto* b : toolbar.leftButtons)
            xs.push_back (b->getX());
        for (auto* b : toolbar.rightButtons)
            xs.push_back (b->getX());

        EXPECT_EQ (xs, c.xs) << c.width << " " << c.left << "+" << c.right;

        for (auto* b : toolbar.leftButtons)
            EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (b->getX(), 10, c.buttonWidth, 36)) << c.width;
        for (auto* b : toolbar.rightButtons)
            EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (b->getX(), 10, c.buttonWidth, 36)) << c.width;
    }
}

TEST (LuxanToolbar, AddButtonWiresItsListenerAndKeepsTheAddingOrder)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ClickCounter first, second;
    LuxanToolbar toolbar (juce::Colours::grey);

    auto* a = toolbar.addButton ("A", &first, "add_48x.png", false);
    // A button may have no listener and no icon.
    auto* b = toolbar.addButton ("B", nullptr, {}, true);
    auto* c = toolbar.addButton ("C", &second, "no-such.png", false);

    EXPECT_EQ (toolbar.leftButtons, (juce::Array<LuxanButton*>{a, c}));
    EXPECT_EQ (toolbar.rightButtons, (juce::Array<LuxanButton*>{b}));
    // buttonListeners holds one entry per button, in adding order across both groups, nullptr
    // included.
    EXPECT_EQ (toolbar.buttonListeners, (juce::Array<juce::Button::Listener*>{&first, nullptr, &second}));
    EXPECT_EQ (toolbar.getNumChildComponents(), 3);
    EXPECT_TRUE (a->isVisible() && b->isVisible() && c->isVisible());
    EXPECT_NE (a->icon, nullptr);
    // An unknown image name gives a button with no icon.
    EXPECT_EQ (c->icon, nullptr);
    EXPECT_EQ (a->getButtonText(), "A");
    EXPECT_EQ (a->getTooltip(), "");

    a->triggerClick();
    // B has no listener, so its click must reach neither counter.
    b->triggerClick();
    c->triggerClick();
    // A click by program comes as a message.
    pumpPostedMessages();

    EXPECT_EQ (first.clicked, (juce::Array<juce::Button*>{a}));
    EXPECT_EQ (second.clicked, (juce::Array<juce::Button*>{c}));
}

TEST (KeTableListBox, HasAThinOutlineAShortHeaderAndSwallowsTheWheel)
{
    juce::ScopedJuceInitialiser_GUI gui;

    struct WheelCounter : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };

    WheelCounter parent;
    KeTableListBox table ("midi events", nullptr);
    parent.addAndMakeVisible (table);

    EXPECT_EQ (table.getName(), "midi events");
    EXPECT_EQ (table.getOutlineThickness(), 1);
    EXPECT_EQ (table.getHeaderHeight(), 18);
    EXPECT_EQ (table.listener, nullptr);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // An event whose component and originator are both the table, used to call mouseWheelMove
    // directly.
    const juce::MouseEvent event (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &table, &table, juce::Time(), {},
                                  juce::Time(), 0, false);
    juce::MouseWheelDetails wheel{0.0f, 0.5f, false, false, false};

    table.mouseWheelMove (event, wheel);
    // The table handles the wheel itself and does not hand it to its parent.
    EXPECT_EQ (parent.wheels, 0);

    // A plain component would have passed it on.
    juce::Component plain;
    parent.addAndMakeVisible (plain);
    // JUCE's default Component::mouseWheelMove passes the event to the parent, which counts it.
    plain.mouseWheelMove (event.getEventRelativeTo (&plain), wheel);
    EXPECT_EQ (parent.wheels, 1);
}

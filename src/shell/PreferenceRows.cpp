/*
 * Builds the rows of the preferences page. Text, folder and tick rows tie their child control to
 * the row's juce::Value through referTo, so an edit reaches the setting and a setting changed
 * elsewhere reaches the control. The colour row keeps no Value and instead hands every selector
 * change straight to its owning page.
 */
#include "PreferenceRows.h"

#include "GeneralComponent.h"
#include "look/Palette.h"
#include "platform/Dialogs.h"
#include "settings/Settings.h"

MyTextPropLabel::MyTextPropLabel (MyTextPropertyComponent& ownerRow, int maxLength)
    : owner (ownerRow), maximumLength (maxLength)
{
    setEditable (true, true, false);
    setFont (arialFont (defaultFontSize));
    setColour (juce::TextEditor::backgroundColourId, guiShadeDarker);
    setColour (juce::TextEditor::textColourId, textColour);
}

juce::TextEditor* MyTextPropLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    // Caps how many characters can be typed; JUCE reads a length of 0 as no limit.
    editor->setInputRestrictions (maximumLength);
    editor->setMultiLine (false);
    return editor;
}

void MyTextPropLabel::textWasEdited()
{
    if (owner.getText() != getText())
        owner.setText (getText());
}

MyTextPropertyComponent::MyTextPropertyComponent (const juce::Value& value, const juce::String& name, int maximumLength)
    : juce::PropertyComponent (name, 25), label (*this, maximumLength)
{
    addAndMakeVisible (label);
    // Ties the label's text to the row's Value, so typing writes the setting directly.
    label.getTextValue().referTo (value);
}

void MyTextPropertyComponent::refresh()
{
    label.setText (getText(), juce::dontSendNotification);
}

void MyTextPropertyComponent::setText (const juce::String& text)
{
    // Notifying, so the label's listeners and the shared Value hear of the change.
    label.setText (text, juce::sendNotification);
}

juce::String MyTextPropertyComponent::getText() const
{
    return label.getText();
}

//==============================================================================
void FolderLabel::mouseDown (const juce::MouseEvent&)
{
    Dialogs::ChooserRequest request;
    request.mode = Dialogs::ChooserMode::chooseDirectory;
    request.title = "Choose media folder";
    request.initialLocation = juce::File (mediaFolderPath);

    // Opens at the current media folder; only the first chosen path is used.
    const auto chosen = dialogs().chooseFiles (request);
    // A dismissed chooser returns nothing and leaves the text and the setting as they were.
    if (!chosen.isEmpty())
        setText (chosen.getFirst().getFullPathName(), juce::sendNotification);
}

FolderPropertyComponent::FolderPropertyComponent (const juce::Value& value, const juce::String& name)
    : juce::PropertyComponent (name, 25)
{
    addAndMakeVisible (label);
    label.getTextValue().referTo (value);
}

void FolderPropertyComponent::refresh()
{
    label.setText (getText(), juce::dontSendNotification);
}

void FolderPropertyComponent::setText (const juce::String& text)
{
    label.setText (text, juce::sendNotification);
}

juce::String FolderPropertyComponent::getText() const
{
    return label.getText();
}

//==============================================================================
ColourPropertyComponent::ColourPropertyComponent (const juce::String& name, juce::Colour colour,
                                                  GeneralComponent& ownerPage)
    : juce::PropertyComponent (name, 200), selector (juce::ColourSelector::showColourspace, 4, 7), owner (ownerPage)
{
    // Silent, so building the row does not store its starting colour back.
    selector.setCurrentColour (colour, juce::dontSendNotification);
    addAndMakeVisible (selector);
    selector.addChangeListener (this);
}

ColourPropertyComponent::~ColourPropertyComponent()
{
    selector.removeChangeListener (this);
}

void ColourPropertyComponent::refresh()
{
    // Forces the shown colour opaque without notifying, so a refresh stores nothing.
    selector.setCurrentColour (selector.getCurrentColour().withAlpha ((juce::uint8)255), juce::dontSendNotification);
}

void ColourPropertyComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Hands over the broadcasting selector and the colour at alpha 255, so every stored colour is
    // opaque.
    owner.storeColourSetting (source, selector.getCurrentColour().withAlpha ((juce::uint8)255));
}

//==============================================================================
MyBooleanPropertyComponent::MyBooleanPropertyComponent (const juce::Value& value, const juce::String& name,
                                                        const juce::String& buttonText)
    : juce::PropertyComponent (name, 25), onText (buttonText), offText (buttonText)
{
    addAndMakeVisible (button);
    // Clicks do not toggle the button directly; buttonClicked flips the state through setState.
    button.setClickingTogglesState (false);
    button.addListener (this);
    // From here the toggle state and the row's Value are shared; the refresh after it sets the
    // caption.
    button.getToggleStateValue().referTo (value);
    refresh();
}

MyBooleanPropertyComponent::~MyBooleanPropertyComponent()
{
    button.removeListener (this);
}

void MyBooleanPropertyComponent::paint (juce::Graphics& g)
{
    juce::PropertyComponent::paint (g);

    g.setColour (guiShadeDark);
    // Drawn behind the button, which paints after its parent: the button's area gets a dark fill
    // and a one-pixel outline.
    g.fillRect (button.getBounds());
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRect (button.getBounds(), 1);
}

void MyBooleanPropertyComponent::refresh()
{
    button.setToggleState (getState(), juce::dontSendNotification);
    button.setButtonText (getState() ? onText : offText);
}

void MyBooleanPropertyComponent::setState (bool state)
{
    // Through the button's Value, so that the change reaches the row's Value and the button's
    // state listeners but not as another click: buttonClicked would answer that by toggling
    // back, and the two would call each other until the stack ran out.
    button.getToggleStateValue() = state;
}

bool MyBooleanPropertyComponent::getState() const
{
    return button.getToggleState();
}

void MyBooleanPropertyComponent::buttonClicked (juce::Button*)
{
    // For example, a click on an unticked row sets the Value to true, which ticks the button.
    setState (!getState());
}

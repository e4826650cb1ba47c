#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class GeneralComponent;

// The rows of the "General" preferences page. Each row's content is its first child, placed
// by the property component at the look and feel's content position; its label is drawn by
// the look and feel. Message thread only.

class MyTextPropertyComponent;

// The editable number of a text row: edits on a single click, a lost focus keeps the edit.
class MyTextPropLabel final : public juce::Label
{
public:
    MyTextPropLabel (MyTextPropertyComponent& owner, int maximumLength);

    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override;

private:
    MyTextPropertyComponent& owner;
    const int maximumLength;
};

// A text row whose label text is the row's Value.
class MyTextPropertyComponent final : public juce::PropertyComponent
{
public:
    MyTextPropertyComponent (const juce::Value&, const juce::String& name, int maximumLength);

    void refresh() override;
    void setText (const juce::String&);
    juce::String getText() const;

private:
    MyTextPropLabel label;
};

// The media folder's row: a click opens the folder chooser.
class FolderLabel final : public juce::Label
{
public:
    FolderLabel() = default;
    void mouseDown (const juce::MouseEvent&) override;
};

class FolderPropertyComponent final : public juce::PropertyComponent
{
public:
    FolderPropertyComponent (const juce::Value&, const juce::String& name);

    void refresh() override;
    void setText (const juce::String&);
    juce::String getText() const;

private:
    FolderLabel label;
};

// A colour row: the selector shows the colour space alone, and every change is stored at once.
class ColourPropertyComponent final : public juce::PropertyComponent, private juce::ChangeListener
{
public:
    ColourPropertyComponent (const juce::String& name, juce::Colour, GeneralComponent& owner);
    ~ColourPropertyComponent() override;

    void refresh() override;

    juce::ColourSelector selector;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    GeneralComponent& owner;
};

// A tick row whose toggle state is the row's Value.
class MyBooleanPropertyComponent final : public juce::PropertyComponent, private juce::Button::Listener
{
public:
    MyBooleanPropertyComponent (const juce::Value&, const juce::String& name, const juce::String& buttonText);
    ~MyBooleanPropertyComponent() override;

    void paint (juce::Graphics&) override;
    void refresh() override;
    void setState (bool);
    bool getState() const;

    juce::ToggleButton button;

private:
    void buttonClicked (juce::Button*) override;

    const juce::String onText, offText;
};

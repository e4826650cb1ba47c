#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML that comes from a file is checked before the framework's reader sees it. That reader
// recurses once per level of nesting, so a file nested a few ten thousand levels deep overflows
// the stack before any check after parsing could run; a huge file would be read whole into
// memory. Every document this program reads is small and shallow.

struct XmlLimits
{
    juce::int64 maxBytes = 8 * 1024 * 1024;
    int maxDepth = 256;
};

// Whether the text may be handed to the framework's reader: no deeper than the limit, and
// without a document type declaration (its entities could expand into nesting that no count of
// the text itself would see). Says nothing about whether the text is well-formed.
bool isXmlWithinLimits (const juce::String& text, XmlLimits = {});

// The same for a file; its size is checked before anything is read. A missing file is within.
bool isXmlFileWithinLimits (const juce::File&, XmlLimits = {});

// The file's document element, or null when the file cannot be read, is beyond the limits or is
// not XML.
std::unique_ptr<juce::XmlElement> parseXmlFileWithinLimits (const juce::File&, XmlLimits = {});

#include "BoundedXml.h"

#include <cstring>

namespace
{
using Text = juce::String::CharPointerType;

bool startsWith (Text p, const char* prefix)
{
    return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int)std::strlen (prefix)) == 0;
}

// The position just past the end marker, or an empty pointer when there is none (the reader
// then stops as well, so nothing after it can nest).
Text skipPast (Text p, const char* endMarker)
{
    const int found = p.indexOf (juce::CharPointer_ASCII (endMarker));
    if (found < 0)
        return p.findTerminatingNull();
    return p + found + (int)std::strlen (endMarker);
}
} // namespace

bool isXmlWithinLimits (const juce::String& text, XmlLimits limits)
{
    if ((juce::int64)text.getNumBytesAsUTF8() > limits.maxBytes)
        return false;

    // Counts what the reader would nest: a start tag opens a level unless it ends in "/>", an
    // end tag closes one. Comments, character data and processing instructions hold no elements.
    // Where the text is not well-formed this counts more levels than the reader would build,
    // never fewer.
    int depth = 0;
    auto p = text.getCharPointer();

    while (!p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            p = skipPast (p + 4, "-->");
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p = skipPast (p + 9, "]]>");
        }
        else if (startsWith (p, "<?"))
        {
            p = skipPast (p + 2, "?>");
        }
        else if (startsWith (p, "<!"))
        {
            return false;
        }
        else if (startsWith (p, "</"))
        {
            depth = std::max (0, depth - 1);
            p = skipPast (p + 2, ">");
        }
        else
        {
            if (++depth > limits.maxDepth)
                return false;

            // To the end of the start tag. A "<" inside an attribute value is not XML; the reader
            // would take it as markup, so such text is refused rather than guessed at.
            ++p;
            juce::juce_wchar previous = 0;
            while (!p.isEmpty() && *p != '<' && *p != '>')
            {
                const auto c = *p;
                if (c == '"' || c == '\'')
                {
                    ++p;
                    while (!p.isEmpty() && *p != c)
                    {
                        if (*p == '<')
                            return false;
                        ++p;
                    }
                }
                previous = *p;
                if (!p.isEmpty())
                    ++p;
            }

            if (*p == '>')
            {
                if (previous == '/')
                    --depth;
                ++p;
            }
        }
    }

    return true;
}

bool isXmlFileWithinLimits (const juce::File& file, XmlLimits limits)
{
    if (!file.existsAsFile())
        return true;

    return file.getSize() <= limits.maxBytes && isXmlWithinLimits (file.loadFileAsString(), limits);
}

std::unique_ptr<juce::XmlElement> parseXmlFileWithinLimits (const juce::File& file, XmlLimits limits)
{
    if (!file.existsAsFile() || file.getSize() > limits.maxBytes)
        return nullptr;

    const auto text = file.loadFileAsString();
    if (!isXmlWithinLimits (text, limits))
        return nullptr;

    return juce::parseXML (text);
}

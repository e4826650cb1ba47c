/*
 * isXmlWithinLimits checks XML text against XmlLimits, a largest size in characters and a deepest
 * element nesting, by scanning the markup without building a tree. isXmlFileWithinLimits applies
 * the same check to a file, and parseXmlFileWithinLimits parses only a file that passes; otherwise
 * it returns null.
 */
#include "settings/BoundedXml.h"

#include <gtest/gtest.h>

namespace
{
// Example: nested (3) gives "<a><a><a></a></a></a>", three levels deep.
juce::String nested (int depth, const juce::String& open = "<a>", const juce::String& close = "</a>")
{
    return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
}

juce::File writeTestFile (const juce::String& name, const juce::String& text)
{
    // Each test writes a file with a fixed name in the home folder and replaces it on every run.
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}
} // namespace

TEST (BoundedXml, CountsOnlyTheNestingTheReaderWouldBuild)
{
    // The size limit is first and the depth limit second; depth 4 is used so each case is short.
    const XmlLimits limits{1 << 20, 4};

    struct Case
    {
        const char* what;
        juce::String text;
        bool within;
    };

    // Siblings and closed elements do not add depth. Comments, CDATA and processing instructions
    // are skipped. A quoted "/>" does not close its tag, so five levels exceed four. Markup inside
    // an attribute value and any DOCTYPE are refused whatever the depth. Stray end tags do not
    // lower the count below zero, and an unclosed start tag still counts.
    const Case cases[] = {
        {"at the limit", nested (4), true},
        {"one past the limit", nested (5), false},
        {"many empty siblings",
         "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"a\" val=\"1\"/>", 5000) + "</PROPERTIES>", true},
        {"closed siblings", "<a>" + juce::String::repeatedString ("<b><c></c></b>", 1000) + "</a>", true},
        {"header, comment, CDATA and instruction hold no elements",
         "<?xml version=\"1.0\"?><a><!--" + nested (10) + "--><![CDATA[" + nested (10) + "]]><?x " + nested (10) +
             "?></a>",
         true},
        {"a quoted end of tag hides no level", juce::String::repeatedString ("<a x=\"/>\" y='/>'>", 5), false},
        {"markup inside an attribute value", "<a x=\"<b>\"/>", false},
        {"a document type declaration", "<!DOCTYPE a [<!ENTITY e \"" + nested (2) + "\">]><a>&e;</a>", false},
        {"stray end tags give no credit", "</a></a></a></a>" + nested (5), false},
        {"an unclosed start tag still counts", juce::String::repeatedString ("<a ", 5), false},
    };

    for (auto& c : cases)
        EXPECT_EQ (isXmlWithinLimits (c.text, limits), c.within) << c.what;
}

TEST (BoundedXml, TextLargerThanTheLimitIsRefused)
{
    const XmlLimits limits{100, 256};
    // 3 + 93 + 4 = 100 characters, exactly the limit, so the limit itself is allowed and one more
    // character is refused.
    const auto text = "<a>" + juce::String::repeatedString ("x", 93) + "</a>";

    EXPECT_TRUE (isXmlWithinLimits (text, limits));
    EXPECT_FALSE (isXmlWithinLimits (text + "y", limits));

    const auto file = writeTestFile ("big.xml", text + "y");
    EXPECT_FALSE (isXmlFileWithinLimits (file, limits));
    EXPECT_EQ (parseXmlFileWithinLimits (file, limits), nullptr);
}

TEST (BoundedXml, DeeplyNestedFileIsRefusedWithoutParsing)
{
    // Deep enough to overflow the reader's recursion on the main thread's stack.
    const auto file = writeTestFile ("deep.xml", nested (200000));

    EXPECT_FALSE (isXmlFileWithinLimits (file));
    EXPECT_EQ (parseXmlFileWithinLimits (file), nullptr);
}

TEST (BoundedXml, ShallowFileIsParsedAndAMissingOneIsNot)
{
    const auto file = writeTestFile ("graph.xml", "<?xml version=\"1.0\"?>\r\n<FILTERGRAPH x=\"a &lt; b\"/>\r\n");

    auto xml = parseXmlFileWithinLimits (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "FILTERGRAPH");
    EXPECT_EQ (xml->getStringAttribute ("x"), "a < b");

    const auto missing = file.getSiblingFile ("missing.xml");
    // A missing file has nothing to refuse, so the check passes, but there is nothing to parse.
    EXPECT_TRUE (isXmlFileWithinLimits (missing));
    EXPECT_EQ (parseXmlFileWithinLimits (missing), nullptr);
}

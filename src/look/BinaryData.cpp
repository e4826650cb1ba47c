#include "BinaryData.h"

#include "ImageTable.h"

#include <cstring>

namespace
{
juce::uint32 resourceHash (const char* name)
{
    juce::uint32 h = 0;

    // Each byte as a signed 8-bit value, in wrap-around 32-bit arithmetic.
    for (; *name != 0; ++name)
        h = h * 31u + (juce::uint32) (juce::int32) (juce::int8)*name;

    return h;
}
} // namespace

const char* BinaryData::getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;

    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)
        return nullptr;

    const auto h = resourceHash (resourceNameUTF8);

    for (int i = 0; i < ImageTable::numEntries; ++i)
    {
        const auto& entry = ImageTable::entries[i];

        // The hash picks the entry; the name is compared too, so an unknown name that happens
        // to share a hash with a known one is still unknown.
        if (resourceHash (entry.resourceName) == h && std::strcmp (entry.resourceName, resourceNameUTF8) == 0)
        {
            dataSizeInBytes = entry.size;
            return reinterpret_cast<const char*> (entry.data);
        }
    }

    return nullptr;
}

juce::String resourceNameForFile (const juce::String& fileName)
{
    return fileName.replaceCharacter ('.', '_').removeCharacters ("-");
}

const char* getImageDataForFile (const juce::String& fileName, int& dataSizeInBytes)
{
    return BinaryData::getNamedResource (resourceNameForFile (fileName).toRawUTF8(), dataSizeInBytes);
}

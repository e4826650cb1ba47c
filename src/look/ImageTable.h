#pragma once

// The table that the build generates from the drawn images (see resources/).
namespace ImageTable
{
struct Entry
{
    const char* resourceName;
    const char* fileName;
    const unsigned char* data;
    int size;
};

extern const Entry entries[];
extern const int numEntries;
} // namespace ImageTable

#pragma once

#include "DbModel.h"
#include "SetElementModel.h"

#include <vector>

// A show: one row of Sets, an ordered list of songs laid out as a list (Type 0) or a grid
// (Type 1). Message thread.
class SetModel : public DbModel
{
public:
    explicit SetModel (int id = 0) : DbModel ("Sets", "SetID", id) {}

    // Binds the record to a new show; on a failed insert it stays as it was.
    void create (const juce::String& name, const juce::String& folder);

    // A new show with the source's layout and songs (their notes not copied).
    void copyAs (int sourceId, const juce::String& name, const juce::String& folder);
    void copyElementsFrom (const SetModel& source);

    void deleteAllElements();
    void deleteSet();

    // Renumbers the songs 0, 1, 2, ... leaving a gap at `position` and puts the new song there.
    void insertElement (int lightShowId, int position, bool autoStart, bool loop, int colour);

    // The songs by PlayOrder, ties by id.
    std::vector<SetElementModel> getElements() const;
};

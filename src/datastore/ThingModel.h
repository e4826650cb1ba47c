#pragma once

#include "DbModel.h"

#include <vector>

// A named value kept in the database: one row of Things (the schema version is one).
class ThingModel : public DbModel
{
public:
    explicit ThingModel (int id = 0) : DbModel ("Things", "ThingID", id) {}

    // One entry per row with that name: its ThingID, "|" and its Value. Empty when the
    // database is closed or the table cannot be read.
    std::vector<juce::String> findByName (const juce::String& name) const;
};

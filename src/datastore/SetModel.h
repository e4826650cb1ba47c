#pragma once

#include "DbModel.h"

// A show: one row of Sets, an ordered list of songs.
class SetModel : public DbModel
{
public:
    explicit SetModel (int id = 0) : DbModel ("Sets", "SetID", id) {}
};

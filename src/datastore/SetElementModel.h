#pragma once

#include "DbModel.h"

// A song of a show: the light show it plays, its place in the running order, auto-start,
// loop and colour (a row of SetElements). Message thread.
class SetElementModel : public DbModel
{
public:
    explicit SetElementModel (int id = 0) : DbModel ("SetElements", "SetElementID", id) {}

    // The other songs keep their PlayOrder; the gap stays until the next renumbering.
    void deleteRow();
};

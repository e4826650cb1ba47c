/*
 * Defines installLookAndFeel, which as written returns at once without changing anything.
 */
#include "LuxanLookAndFeel.h"

void installLookAndFeel()
{
}

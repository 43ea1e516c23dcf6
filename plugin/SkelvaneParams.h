#pragma once
// The plug-in's parameter table (indexes and tags: SkelvaneIds.h).
#include "SkelvaneIds.h"
#include "WDL_String.h"

namespace skelvane
{
// Display function of Attack and Release: one decimal.
void DisplayOneDecimal(double value, WDL_String& display);
} // namespace skelvane

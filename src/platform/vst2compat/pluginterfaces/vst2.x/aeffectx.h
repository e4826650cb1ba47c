// JUCE's VST 2 hosting includes the original SDK's header names. Debian has no such SDK,
// so both names lead to the FST clean-room declarations, with one correction.
#pragma once
#include "ke_fst_mapping.h"

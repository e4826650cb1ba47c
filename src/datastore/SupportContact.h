#pragma once

// The address that the program's messages give for reporting a problem or asking for help.
inline constexpr const char* supportContactAddress = "support@kestrune.example";

#pragma once

#include <cstdint>
#include <vector>

// What the display itself shows, asked over a connection of the test's own: a reply on the
// program's connection would take the program's pending events off it unseen.

// The pixels the display shows in that area of the screen, as 0xaarrggbb values row by row;
// empty when they cannot be read.
std::vector<std::uint32_t> screenPixels (int x, int y, int width, int height);

#pragma once

#include <cstdint>
#include <vector>

// What the display itself shows, asked over a connection of the test's own: a reply on the
// program's connection would take the program's pending events off it unseen.

// The pixels the display shows in that area of the screen, as 0xaarrggbb values row by row;
// empty when they cannot be read.
std::vector<std::uint32_t> screenPixels (int x, int y, int width, int height);

// A key pressed and released on a window of the program (its native handle), as the display
// delivers a footswitch's key: sent from the test's own connection and through the display
// before this returns. The key is named as the X library names it ("F8").
void sendKeyFromDisplay (void* window, const char* keyName);

// Has the program's own connection wait for an answer from the display, as many of the
// framework's calls do: the events that have arrived meanwhile are read into the X library's
// queue, and nothing on the connection tells the program of them. Returns how many wait there.
int readProgramsEventsIntoItsQueue();

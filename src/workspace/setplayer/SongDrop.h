#pragma once

#include <vector>

// Songs dragged from the Track Library into a show: each track becomes a song of the show at
// the same position, so several tracks land in reverse order. A track with one light show
// adds it; with several the user picks one from a menu at the pointer, where the track was
// dropped (dismissing it, or a track without light shows, adds nothing for that track). Each
// song is its own "Add Song To Set" step. Message thread only.
void addTracksToShow (int setId, int insertIndex, const std::vector<int>& trackIds);

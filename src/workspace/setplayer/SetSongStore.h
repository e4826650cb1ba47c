#pragma once

#include "workspace/setplayer/SetSequence.h"

// A show's songs as the library holds them: read into SetSong values, and their order,
// colours and deletions written back. Message thread only.
namespace SetSongStore
{
// One song from its SetElements row and the light show it plays, whether or not that row is
// still there; a track whose length was never measured is measured and stored now.
SetSong read (int setElementId, int lightShowId);

// The show's songs in play order, each as read would give it, from one query however many
// songs the show has (a track never measured adds its measuring).
std::vector<SetSong> readSongs (int setId);
bool readGridMode (int setId);
void setGridMode (int setId, bool on);

// One "Set Edited" step: PlayOrder = place in the list and each Colour.
void saveOrderAndColours (const std::vector<SetSong>&);
// Outside any step, as a colour change is not undone.
void writeOrderAndColour (const SetSong&);
// One "Delete Songs From Set" step: the rows go, the rest keep their order.
void deleteSongs (const std::vector<int>& setElementIds, const std::vector<SetSong>& remaining);

juce::String displayNameOf (const juce::String& trackName, const juce::String& lightShowName);
} // namespace SetSongStore

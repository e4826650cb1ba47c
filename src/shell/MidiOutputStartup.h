#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace juce
{
class Component;
}

// The main window's share of the MIDI output server (message thread only).

// Creates the server (opening every output), lets it time chunks with the device manager's
// open audio device (its rate read on this thread whenever the manager says its device
// changed), and warns with "MIDI COMMS ERROR!" when an output could not be opened.
void startMidiOutputServer (juce::AudioDeviceManager&, juce::Component* parent);

// Called when the main window goes, before its device manager: the server keeps its outputs
// but sends nothing more.
void stopMidiOutputSending();

/*
 * Starts the program by handing PluginHostApp to JUCE's application entry macro.
 */
#include "shell/PluginHostApp.h"

START_JUCE_APPLICATION (PluginHostApp)

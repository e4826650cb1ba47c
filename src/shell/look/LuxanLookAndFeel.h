#pragma once

// Reads the colour scheme from the settings, rebuilds the palette and makes a new look and
// feel the default one.
void installLookAndFeel();

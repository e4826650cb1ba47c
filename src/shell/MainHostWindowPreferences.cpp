// The command "Preferences...".
#include "MainHostWindow.h"

#include "GeneralComponent.h"
#include "PrefPanel.h"
#include "platform/Dialogs.h"
#include "settings/Settings.h"

void MainHostWindow::showPreferences()
{
    bool lightingChanged = false;
    {
        PreferencesWindow window;
        auto* panel = new PrefPanel (deviceManager);
        panel->setVisible (true);
        window.setContentOwned (panel, true);
        window.setVisible (true);
        window.centreAroundComponent (this, 500, 600);
        window.runModalLoop();

        auto state = deviceManager.createStateXml();
        auto& settings = userSettings();
        settings.setValue ("audioDeviceState", state.get());
        {
            const juce::ScopedLock lock (settings.getLock());
            settings.saveIfNeeded();
        }

        lightingChanged = panel->getGeneralPage().preferences.lightingChoiceChanged();
    }

    // After the window has gone: a box raised while it is torn down would run its modal loop
    // inside the destructor.
    if (lightingChanged)
        dialogs().showMessageBox (Dialogs::Icon::info, "Lighting controller changed",
                                  "Please restart Kestrune Setlist to switch lighting controllers.", "OK", this);
}

// The main window's start-up of the lighting controller, over its graph component.
#include "MainHostWindow.h"

#include "VertPanel.h"
#include "engine/GraphLightingHost.h"

void MainHostWindow::initGraph()
{
    auto host = std::make_unique<GraphLightingHost> (*contentPanel->getGraphComponent(), knownPluginList, vstFormat);
    auto startup = std::make_unique<LightingStartup> (*host);

    startup->run();

    host->keepConnecting (*startup);
    lightingGraphHost = std::move (host);
    lightingStartup = std::move (startup);
}

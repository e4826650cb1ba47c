/*
 * Storage for the host pointer; it starts null.
 */
#include "workspace/WorkspaceHost.h"

WorkspaceHost* workspaceHost = nullptr;

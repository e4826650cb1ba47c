#include "WorkspaceHost.h"

WorkspaceHost* workspaceHost = nullptr;

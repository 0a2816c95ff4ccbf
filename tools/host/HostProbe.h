// quor-host --probe: every export called once, each answer printed.
#pragma once

#include "tools/host/PluginLibrary.h"
#include "tools/host/UnityHost.h"

namespace QuorHost {

// Loads the plug-in into `host`, calls every export once, prints what each
// answered, unloads. Returns the exit status.
int Probe(PluginLibrary& plugin, UnityHost& host);

}  // namespace QuorHost

#pragma once
// Registers the native plug-ins with the view's plug-in registry.

#include "embed/gtk/vorlix_embed.h"

void fl_register_plugins(VorlixPluginRegistry* registry);

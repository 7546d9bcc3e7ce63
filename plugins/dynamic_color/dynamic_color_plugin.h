#pragma once
// The system's light or dark preference. Channel "dynamic_color":
//   getColorScheme () -> (s)  "dark" or "light"
// and, from the first call on, the event "colorSchemeChanged" (s) when the
// preference changes.
// The desktop's "color-scheme" setting wins; without it, GTK's own
// "gtk-application-prefer-dark-theme" and a dark theme name count.

#include "embed/vorlix_plugin.h"

G_BEGIN_DECLS

void dynamic_color_register_with_registrar(VorlixPluginRegistrar* registrar);

G_END_DECLS

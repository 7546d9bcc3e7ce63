#pragma once
// Opens addresses with the system's default handler (the browser for web
// addresses). Channel "url_launcher":
//   launch    (s url) -> (b)  false when no handler could open it
//   canLaunch (s url) -> (b)  whether a handler for the address's scheme exists

#include "embed/vorlix_plugin.h"

G_BEGIN_DECLS

void url_launcher_register_with_registrar(VorlixPluginRegistrar* registrar);

G_END_DECLS

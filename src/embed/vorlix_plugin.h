#pragma once
// The C interface between the application and its native plug-ins. A
// plug-in is a shared library that exports
//
//   void <name>_register_with_registrar(VorlixPluginRegistrar* registrar);
//
// and, when called, installs one method handler on the channel named after
// the plug-in. The application calls methods on that channel and receives
// the plug-in's events (a window closed, an address changed). Arguments,
// results and event data are GVariants, so the plug-ins need nothing of the
// application but this header.

#include <glib.h>

G_BEGIN_DECLS

typedef struct _VorlixPluginRegistrar VorlixPluginRegistrar;

// The error domain of plug-in calls.
#define VORLIX_PLUGIN_ERROR (vorlix_plugin_error_quark())
GQuark vorlix_plugin_error_quark(void);

typedef enum {
  VORLIX_PLUGIN_ERROR_NO_CHANNEL,       // no plug-in answers on that channel
  VORLIX_PLUGIN_ERROR_NOT_IMPLEMENTED,  // the plug-in does not know the method
  VORLIX_PLUGIN_ERROR_BAD_ARGUMENTS,    // the arguments are not of the method's type
  VORLIX_PLUGIN_ERROR_FAILED,           // the method ran and failed
} VorlixPluginError;

// Answers one method call: returns the result (a new or floating reference;
// NULL for a method without result) or NULL with *error set.
typedef GVariant* (*VorlixMethodHandler)(VorlixPluginRegistrar* registrar, const gchar* method,
                                         GVariant* args, GError** error, gpointer user_data);

// The channel name of this registrar, the plug-in's name.
const gchar* vorlix_plugin_registrar_get_name(VorlixPluginRegistrar* registrar);

// Installs the handler of the channel, replacing an earlier one (whose
// destroy notify is called).
void vorlix_plugin_registrar_set_method_handler(VorlixPluginRegistrar* registrar,
                                                VorlixMethodHandler handler, gpointer user_data,
                                                GDestroyNotify destroy);

// Delivers an event to everyone listening on the channel. Takes a floating
// reference of args; args may be NULL.
void vorlix_plugin_registrar_send_event(VorlixPluginRegistrar* registrar, const gchar* event,
                                        GVariant* args);

G_END_DECLS

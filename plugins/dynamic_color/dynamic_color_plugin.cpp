/*
 * Answers "getColorScheme" with "dark" or "light" and, after the first call of any method, sends
 * "colorSchemeChanged" when the preference changes side. One DynamicColor, made at registration,
 * holds the settings objects, the handler ids and the last value reported. watch fills it on the
 * first call: it connects to the desktop's color-scheme key when the schema has it, and to two GTK
 * settings properties. Every change signal goes through onChanged, which reads the preference
 * again and sends an event only when the result differs from the stored one. destroy, handed to
 * the registrar with the state, disconnects the handlers and frees it.
 */
#include "dynamic_color/dynamic_color_plugin.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstring>

namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "color-scheme";

// dark is the side last answered or sent; events are compared against it, so a change that stays
// on the same side sends nothing. watching makes watch do its work once.
struct DynamicColor {
  VorlixPluginRegistrar* registrar = nullptr;
  GSettings* desktop = nullptr;  // null without the schema or its key
  GtkSettings* gtk = nullptr;
  gulong desktopHandler = 0;
  gulong gtkHandler = 0;
  gulong themeHandler = 0;
  bool dark = false;
  bool watching = false;
};

// The schema and key are checked first because g_settings_new treats a schema that is not
// installed as a fatal error; an older schema without color-scheme gives null, and the GTK
// fallback is used.
GSettings* desktopSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (!schema) return nullptr;
  const bool hasKey = g_settings_schema_has_key(schema, kKey);
  g_settings_schema_unref(schema);
  return hasKey ? g_settings_new(kSchema) : nullptr;
}

// When the desktop settings exist, the GTK values are never read: only "prefer-dark" is dark, and
// "default" or "prefer-light" are light.
bool prefersDark(const DynamicColor& self) {
  if (self.desktop) {
    gchar* scheme = g_settings_get_string(self.desktop, kKey);
    const bool dark = g_strcmp0(scheme, "prefer-dark") == 0;
    g_free(scheme);
    return dark;
  }
  if (!self.gtk) return false;
  gboolean preferDark = FALSE;
  gchar* theme = nullptr;
  g_object_get(self.gtk, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &theme,
               nullptr);
  // Example: theme "Adwaita-dark" gives dark through the suffix; "Adwaita" is dark only when the
  // prefer-dark property is set.
  const bool dark = preferDark || (theme && g_str_has_suffix(theme, "-dark"));
  g_free(theme);
  return dark;
}

GVariant* schemeVariant(bool dark) { return g_variant_new("(s)", dark ? "dark" : "light"); }

void onChanged(DynamicColor* self) {
  const bool dark = prefersDark(*self);
  // Example: "prefer-light" followed by "default" reads light twice, so only the first change
  // sends an event.
  if (dark == self->dark) return;
  self->dark = dark;
  vorlix_plugin_registrar_send_event(self->registrar, "colorSchemeChanged", schemeVariant(dark));
}

void onDesktopChanged(GSettings*, const gchar*, gpointer data) {
  onChanged(static_cast<DynamicColor*>(data));
}

void onGtkChanged(GObject*, GParamSpec*, gpointer data) {
  onChanged(static_cast<DynamicColor*>(data));
}

// Reads the settings and follows their changes from the first call on, so
// that registering costs nothing at start-up.
void watch(DynamicColor* self) {
  if (self->watching) return;
  self->watching = true;
  self->desktop = desktopSettings();
  if (self->desktop) {
    self->desktopHandler = g_signal_connect(self->desktop, "changed::color-scheme",
                                            G_CALLBACK(onDesktopChanged), self);
  }
  // Without a display this can be null, and then only the desktop key is followed.
  self->gtk = gtk_settings_get_default();
  if (self->gtk) {
    self->gtkHandler = g_signal_connect(self->gtk, "notify::gtk-application-prefer-dark-theme",
                                        G_CALLBACK(onGtkChanged), self);
    self->themeHandler =
        g_signal_connect(self->gtk, "notify::gtk-theme-name", G_CALLBACK(onGtkChanged), self);
  }
  // The starting value is stored without an event, so events report only later changes.
  self->dark = prefersDark(*self);
}

GVariant* handleMethod(VorlixPluginRegistrar*, const gchar* method, GVariant*, GError** error,
                       gpointer data) {
  auto* self = static_cast<DynamicColor*>(data);
  watch(self);
  if (g_strcmp0(method, "getColorScheme") == 0) {
    // Read again on every call and stored, so a signal that arrives later with the same side sends
    // nothing.
    self->dark = prefersDark(*self);
    return schemeVariant(self->dark);
  }
  g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_NOT_IMPLEMENTED,
              "dynamic_color has no method %s", method);
  return nullptr;
}

void destroy(gpointer data) {
  auto* self = static_cast<DynamicColor*>(data);
  if (self->desktop) {
    g_signal_handler_disconnect(self->desktop, self->desktopHandler);
    g_object_unref(self->desktop);
  }
  if (self->gtk) {
    g_signal_handler_disconnect(self->gtk, self->gtkHandler);
    // gtk is not unreferenced: gtk_settings_get_default gives no reference of its own.
    g_signal_handler_disconnect(self->gtk, self->themeHandler);
  }
  delete self;
}

}  // namespace

// Registration touches no settings; the work waits for the first call.
void dynamic_color_register_with_registrar(VorlixPluginRegistrar* registrar) {
  auto* self = new DynamicColor();
  self->registrar = registrar;
  vorlix_plugin_registrar_set_method_handler(registrar, handleMethod, self, destroy);
}

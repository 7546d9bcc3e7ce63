/*
 * Implements the plug-in channels. Each named registrar holds at most one C method handler with
 * its user data and destroy notify, and the process-wide PluginRegistry owns the registrars,
 * passes method calls to them and fans events out to listeners. VariantRef holds one GVariant
 * reference across those C calls, and a PluginListener handle removes its subscription from the
 * registry when it goes. Calls and events are synchronous: invoke returns the handler's answer
 * directly, and send_event runs the matching listeners before it returns.
 */
#include "embed/plugin_registry.h"

#include <vector>

#include "utils/log.h"

struct _VorlixPluginRegistrar {
  std::string name;
  VorlixMethodHandler handler = nullptr;
  gpointer userData = nullptr;
  GDestroyNotify destroy = nullptr;

  // The destroy notify runs once per installed handler, then all three fields are cleared. A
  // second call, such as the destructor after a replacement, therefore does nothing.
  void dropHandler() {
    if (destroy) destroy(userData);
    handler = nullptr;
    userData = nullptr;
    destroy = nullptr;
  }
  ~_VorlixPluginRegistrar() { dropHandler(); }
};

extern "C" {

GQuark vorlix_plugin_error_quark(void) {
  return g_quark_from_static_string("vorlix-plugin-error-quark");
}

const gchar* vorlix_plugin_registrar_get_name(VorlixPluginRegistrar* registrar) {
  return registrar->name.c_str();
}

void vorlix_plugin_registrar_set_method_handler(VorlixPluginRegistrar* registrar,
                                                VorlixMethodHandler handler, gpointer user_data,
                                                GDestroyNotify destroy) {
  // The previous handler's user data is released before the new handler is stored.
  registrar->dropHandler();
  registrar->handler = handler;
  registrar->userData = user_data;
  registrar->destroy = destroy;
}

void vorlix_plugin_registrar_send_event(VorlixPluginRegistrar* registrar, const gchar* event,
                                        GVariant* args) {
  // Taking the reference sinks a floating args, so it is released after delivery even when no one
  // listens. Listeners only borrow it.
  vorlix::VariantRef held = vorlix::VariantRef::take(args);
  vorlix::PluginRegistry::instance().deliver(registrar->name, event ? event : "", held.get());
}

}  // extern "C"

namespace vorlix {

namespace {
constexpr const char* kTag = "PluginRegistry";
}

VariantRef VariantRef::take(GVariant* value) {
  VariantRef ref;
  // g_variant_ref_sink claims a floating reference so this VariantRef holds it; a null value
  // leaves the result empty.
  if (value) ref._value = g_variant_ref_sink(value);
  return ref;
}

VariantRef::VariantRef(const VariantRef& other)
    : _value(other._value ? g_variant_ref(other._value) : nullptr) {}

VariantRef& VariantRef::operator=(const VariantRef& other) {
  if (this != &other) {
    // Copy-and-swap: the copy takes a new reference, and when it leaves scope it drops the old
    // value.
    VariantRef copy(other);
    std::swap(_value, copy._value);
  }
  return *this;
}

VariantRef::VariantRef(VariantRef&& other) noexcept
    : _value(std::exchange(other._value, nullptr)) {}

VariantRef& VariantRef::operator=(VariantRef&& other) noexcept {
  if (this != &other) {
    // The held reference is dropped before the other's is taken over, and the other is left null.
    if (_value) g_variant_unref(_value);
    _value = std::exchange(other._value, nullptr);
  }
  return *this;
}

VariantRef::~VariantRef() {
  if (_value) g_variant_unref(_value);
}

PluginListener& PluginListener::operator=(PluginListener&& other) noexcept {
  if (this != &other) {
    reset();
    // The old subscription is dropped first, and the source is zeroed so only one handle ever
    // unlistens this id.
    _id = std::exchange(other._id, 0);
  }
  return *this;
}

void PluginListener::reset() {
  // Id 0 marks an empty or moved-from handle. Exchanging the id out before unlisten makes the
  // removal run once.
  if (_id) PluginRegistry::instance().unlisten(std::exchange(_id, 0));
}

PluginRegistry& PluginRegistry::instance() {
  // A function-local static, made on first use and shared by every caller.
  static PluginRegistry registry;
  return registry;
}

VorlixPluginRegistrar* PluginRegistry::registrarFor(const std::string& name) {
  // Each name maps to one registrar, so repeated requests return the same pointer until reset().
  auto it = _registrars.find(name);
  if (it == _registrars.end()) {
    auto registrar = std::make_unique<VorlixPluginRegistrar>();
    registrar->name = name;
    it = _registrars.emplace(name, std::move(registrar)).first;
  }
  return it->second.get();
}

PluginResult PluginRegistry::invoke(std::string_view channel, std::string_view method,
                                    GVariant* args) {
  // args is taken at once so that it is released on every return path, including an unknown
  // channel.
  VariantRef heldArgs = VariantRef::take(args);
  PluginResult result;
  auto it = _registrars.find(channel);
  // A registrar that was asked for but never given a handler counts as no channel.
  if (it == _registrars.end() || !it->second->handler) {
    result.errorCode = VORLIX_PLUGIN_ERROR_NO_CHANNEL;
    result.error = "no plug-in on channel " + std::string(channel);
    Log::w(kTag, result.error);
    return result;
  }
  VorlixPluginRegistrar* registrar = it->second.get();
  const std::string methodName(method);
  GError* error = nullptr;
  GVariant* value = registrar->handler(registrar, methodName.c_str(), heldArgs.get(), &error,
                                       registrar->userData);
  if (error) {
    // A value returned together with an error is discarded; the error alone decides the outcome.
    if (value) g_variant_unref(g_variant_ref_sink(value));
    // Codes of the plug-in domain pass through unchanged. An error of any other domain becomes
    // VORLIX_PLUGIN_ERROR_FAILED; for example, a GIO error with code 1 is reported as FAILED, not
    // as 1.
    result.errorCode =
        error->domain == VORLIX_PLUGIN_ERROR ? error->code : VORLIX_PLUGIN_ERROR_FAILED;
    result.error = error->message ? error->message : "failed";
    g_error_free(error);
    Log::w(kTag, std::string(channel) + "." + methodName + ": " + result.error);
    return result;
  }
  // A null value without an error is a success with no result: ok is true and value stays empty.
  result.ok = true;
  result.value = VariantRef::take(value);
  return result;
}

PluginListener PluginRegistry::listen(const std::string& channel, Listener listener) {
  // Ids start at 1 and only grow, so 0 never names a subscription and no id is reused.
  const uint64_t id = _nextId++;
  // The listener is shared so deliver can keep it alive while it runs, even if its subscription is
  // erased meanwhile.
  _listeners.emplace(id, Subscription{channel, std::make_shared<Listener>(std::move(listener))});
  return PluginListener(id);
}

void PluginRegistry::deliver(const std::string& channel, const std::string& event, GVariant* args) {
  // A listener may stop listening, or start others, while it runs.
  std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> targets;
  // Targets are collected first, because iterating _listeners while a listener erases or adds
  // entries would break the loop.
  for (const auto& [id, subscription] : _listeners) {
    if (subscription.channel == channel) targets.emplace_back(id, subscription.listener);
  }
  for (const auto& [id, listener] : targets) {
    // Listeners removed earlier in this round are skipped. Ones added during the round are not in
    // targets and first hear the next event.
    if (_listeners.contains(id)) (*listener)(event, args);
  }
}

void PluginRegistry::unlisten(uint64_t id) { _listeners.erase(id); }

void PluginRegistry::reset() {
  // Destroying the registrars runs each installed handler's destroy notify. Handles still alive
  // later unlisten ids that are gone, which erase ignores.
  _listeners.clear();
  _registrars.clear();
}

}  // namespace vorlix

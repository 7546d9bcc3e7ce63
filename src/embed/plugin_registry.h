#pragma once
// The application's side of the native plug-ins: one channel per plug-in,
// named after it. Code of the application calls a method on a channel and
// gets its result at once; events of a plug-in reach whoever listens on its
// channel. Everything runs on the main-loop thread.

#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "embed/vorlix_plugin.h"

namespace vorlix {

// One reference to a GVariant, released with the object.
class VariantRef {
 public:
  VariantRef() = default;
  // Takes a new or floating reference; null stays null.
  static VariantRef take(GVariant* value);
  VariantRef(const VariantRef& other);
  VariantRef& operator=(const VariantRef& other);
  VariantRef(VariantRef&& other) noexcept;
  VariantRef& operator=(VariantRef&& other) noexcept;
  ~VariantRef();

  [[nodiscard]] GVariant* get() const { return _value; }
  explicit operator bool() const { return _value != nullptr; }

 private:
  GVariant* _value = nullptr;
};

struct PluginResult {
  bool ok = false;
  VariantRef value;   // null for a method without result
  int errorCode = 0;  // a VorlixPluginError when !ok
  std::string error;  // readable, when !ok
};

// Stops listening when it goes.
class PluginListener {
 public:
  PluginListener() = default;
  explicit PluginListener(uint64_t id) : _id(id) {}
  PluginListener(PluginListener&& other) noexcept : _id(std::exchange(other._id, 0)) {}
  PluginListener& operator=(PluginListener&& other) noexcept;
  PluginListener(const PluginListener&) = delete;
  PluginListener& operator=(const PluginListener&) = delete;
  ~PluginListener() { reset(); }
  void reset();

 private:
  uint64_t _id = 0;
};

class PluginRegistry {
 public:
  using Listener = std::function<void(const std::string& event, GVariant* args)>;

  static PluginRegistry& instance();

  // The registrar of the named plug-in, made on first request; it lives as
  // long as the registry.
  VorlixPluginRegistrar* registrarFor(const std::string& name);

  // Calls a method; takes a floating reference of args (may be null).
  PluginResult invoke(std::string_view channel, std::string_view method, GVariant* args = nullptr);

  // Calls listener with every event of the channel until the handle goes.
  [[nodiscard]] PluginListener listen(const std::string& channel, Listener listener);

  // Called by the registrars and the listener handles.
  void deliver(const std::string& channel, const std::string& event, GVariant* args);
  void unlisten(uint64_t id);

  // Drops every channel and listener.
  void reset();

 private:
  struct Subscription {
    std::string channel;
    std::shared_ptr<Listener> listener;
  };
  std::map<std::string, std::unique_ptr<VorlixPluginRegistrar>, std::less<>> _registrars;
  std::map<uint64_t, Subscription> _listeners;
  uint64_t _nextId = 1;
};

inline PluginResult invokePlugin(std::string_view channel, std::string_view method,
                                 GVariant* args = nullptr) {
  return PluginRegistry::instance().invoke(channel, method, args);
}

}  // namespace vorlix

#pragma once
// The registry of the current controllers. Opening a screen registers a fresh
// controller, replacing any earlier one of the same class; other code finds
// the current one through T::to(). Everything runs on the main-loop thread,
// so the registry needs no locking.

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace vorlix {

class ControllerRegistry {
 public:
  template <class T>
  static void put(std::shared_ptr<T> controller) {
    entries()[std::type_index(typeid(T))] = std::move(controller);
  }

  // The registered controller of class T, or nullptr.
  template <class T>
  [[nodiscard]] static std::shared_ptr<T> find() {
    auto& all = entries();
    auto it = all.find(std::type_index(typeid(T)));
    if (it == all.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

  // Drops the controller of class T, but only when it is still the given one
  // (a newer screen may already have replaced it).
  template <class T>
  static void remove(const T* controller = nullptr) {
    auto& all = entries();
    auto it = all.find(std::type_index(typeid(T)));
    if (it == all.end()) return;
    if (controller && it->second.get() != static_cast<const void*>(controller)) return;
    all.erase(it);
  }

  static void clear() { entries().clear(); }

 private:
  static std::unordered_map<std::type_index, std::shared_ptr<void>>& entries() {
    static std::unordered_map<std::type_index, std::shared_ptr<void>> all;
    return all;
  }
};

template <class T>
void registerController(std::shared_ptr<T> controller) {
  ControllerRegistry::put<T>(std::move(controller));
}

// Base for a controller class that others reach as T::to().
template <class T>
class RegisteredController {
 public:
  [[nodiscard]] static std::shared_ptr<T> to() { return ControllerRegistry::find<T>(); }
};

}  // namespace vorlix

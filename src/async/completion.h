#pragma once
// A one-shot result that a task awaits and some later event delivers: the
// closing of a screen, the answer of a dialog. The awaiting task is resumed
// from the main loop, never from inside complete(), so the code that
// delivers the result (often a widget's signal handler) finishes first.

#include <glib.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace vorlix {

template <class T>
class Completion {
 public:
  Completion() : _state(std::make_shared<State>()) {}

  // Delivers the result; later calls are ignored.
  void complete(T value) const {
    if (_state->value) return;
    _state->value.emplace(std::move(value));
    if (_state->waiter) {
      auto* keep = new std::shared_ptr<State>(_state);
      g_idle_add_full(G_PRIORITY_DEFAULT, &Completion::resume, keep, nullptr);
    }
  }
  [[nodiscard]] bool isCompleted() const { return _state->value.has_value(); }

  bool await_ready() const noexcept { return _state->value.has_value(); }
  void await_suspend(std::coroutine_handle<> handle) const noexcept { _state->waiter = handle; }
  T await_resume() const { return std::move(*_state->value); }

 private:
  struct State {
    std::optional<T> value;
    std::coroutine_handle<> waiter;
  };

  static gboolean resume(gpointer data) {
    std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
    auto handle = std::exchange((*state)->waiter, {});
    if (handle) handle.resume();
    return G_SOURCE_REMOVE;
  }

  std::shared_ptr<State> _state;
};

}  // namespace vorlix

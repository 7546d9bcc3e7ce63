#pragma once
// Task<T>: a C++20 coroutine that starts at once and is awaited with co_await.
// Everything runs on the GLib main loop of one thread; a task waits on
// awaiters that resume it from main-loop callbacks. A task whose Task object
// goes away before it finished runs on to its end and then frees itself, so
// spawn() is simply letting go of the object.

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "utils/log.h"

namespace vorlix {

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false;

  std::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  static void logDetachedError(const std::exception_ptr& error) noexcept {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Log::e("Task", std::string("unhandled error in a spawned task: ") + e.what());
    } catch (...) {
      Log::e("Task", "unhandled error in a spawned task");
    }
  }

  template <class Promise>
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept {
      auto& promise = handle.promise();
      if (promise.continuation) return promise.continuation;
      if (promise.detached) {
        if (promise.error) logDetachedError(promise.error);
        handle.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
};

template <class Promise>
class TaskBase {
 public:
  using Handle = std::coroutine_handle<Promise>;

  TaskBase() = default;
  explicit TaskBase(Handle handle) : _handle(handle) {}
  TaskBase(TaskBase&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  TaskBase& operator=(TaskBase&& other) noexcept {
    if (this != &other) {
      release();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  TaskBase(const TaskBase&) = delete;
  TaskBase& operator=(const TaskBase&) = delete;
  ~TaskBase() { release(); }

  [[nodiscard]] bool done() const { return !_handle || _handle.done(); }

  bool await_ready() const noexcept { return done(); }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept {
    _handle.promise().continuation = awaiting;
  }

 protected:
  void rethrowIfFailed() const {
    if (_handle && _handle.promise().error) std::rethrow_exception(_handle.promise().error);
  }
  Handle _handle;

 private:
  void release() {
    if (!_handle) return;
    if (_handle.done()) {
      _handle.destroy();
    } else {
      _handle.promise().detached = true;
    }
    _handle = {};
  }
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task;

namespace detail {

template <class T>
struct ValuePromise : PromiseBase {
  std::optional<T> value;
  template <class U>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
};

struct VoidPromise : PromiseBase {
  void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  struct promise_type : detail::ValuePromise<T> {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    auto final_suspend() noexcept { return detail::PromiseBase::FinalAwaiter<promise_type>{}; }
  };

  Task() = default;
  [[nodiscard]] bool done() const { return _base.done(); }
  bool await_ready() const noexcept { return _base.await_ready(); }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept { _base.await_suspend(awaiting); }
  T await_resume() { return takeResult(); }
  // The result of a finished task; rethrows its error.
  T takeResult() {
    _base.rethrowIfFailedPublic();
    return std::move(*_base.handle().promise().value);
  }

 private:
  explicit Task(std::coroutine_handle<promise_type> handle) : _base(handle) {}
  struct Base : detail::TaskBase<promise_type> {
    using detail::TaskBase<promise_type>::TaskBase;
    void rethrowIfFailedPublic() const { this->rethrowIfFailed(); }
    auto handle() const { return this->_handle; }
  } _base;
};

template <>
class [[nodiscard]] Task<void> {
 public:
  struct promise_type : detail::VoidPromise {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    auto final_suspend() noexcept { return detail::PromiseBase::FinalAwaiter<promise_type>{}; }
  };

  Task() = default;
  [[nodiscard]] bool done() const { return _base.done(); }
  bool await_ready() const noexcept { return _base.await_ready(); }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept { _base.await_suspend(awaiting); }
  void await_resume() { takeResult(); }
  void takeResult() { _base.rethrowIfFailedPublic(); }

 private:
  explicit Task(std::coroutine_handle<promise_type> handle) : _base(handle) {}
  struct Base : detail::TaskBase<promise_type> {
    using detail::TaskBase<promise_type>::TaskBase;
    void rethrowIfFailedPublic() const { this->rethrowIfFailed(); }
  } _base;
};

// A task that is already finished with the given value, for functions that
// answer without waiting on some of their paths.
template <class T>
Task<T> readyTask(T value) {
  co_return value;
}

// Starts a task without waiting for it; it frees itself when it ends.
template <class T>
void spawn(Task<T>&& task) {
  Task<T> released = std::move(task);
}

}  // namespace vorlix

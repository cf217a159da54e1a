#pragma once

// FunctionRef: a non-owning, non-allocating reference to a callable, for
// callbacks used during one call.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace qsl {

template <class Signature>
class FunctionRef;

// A non-owning reference to a callable (a lambda, a function object, a plain
// function or a function pointer), for callbacks that are only used during
// the call they are passed to (the resolution hooks of one evaluation). Cheap
// to make and to copy, never allocates; may be empty. A referenced object
// must outlive every call through the reference; functions are kept by
// pointer.
template <class R, class... Args>
class FunctionRef<R(Args...)> {
  template <class F>
  static constexpr bool kIsFunction = std::is_function_v<std::remove_pointer_t<std::remove_cvref_t<F>>> &&
                                      (std::is_pointer_v<std::remove_cvref_t<F>> ||
                                       std::is_function_v<std::remove_reference_t<F>>);

public:
  FunctionRef() noexcept = default;
  FunctionRef(std::nullptr_t) noexcept {}

  // A plain function or a function pointer; a null pointer gives an empty
  // reference.
  template <class F>
    requires kIsFunction<F> && std::is_invocable_r_v<R, F&, Args...>
  FunctionRef(F&& f) noexcept {  // NOLINT: implicit like std::function
    using Fn = std::remove_pointer_t<std::remove_cvref_t<F>>;
    Fn* pointer = f;
    if (!pointer) return;
    m_target.function = reinterpret_cast<void (*)()>(pointer);
    m_call = &CallFunction<Fn>;
  }

  // A callable object.
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && !kIsFunction<F> &&
             std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept  // NOLINT: implicit like std::function
      : m_call(&CallObject<std::remove_reference_t<F>>) {
    m_target.object = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
  }

  explicit operator bool() const noexcept { return m_call != nullptr; }

  R operator()(Args... args) const { return m_call(m_target, std::forward<Args>(args)...); }

private:
  union Target {
    void* object;
    void (*function)();
  };

  template <class Fn>
  static R CallFunction(Target t, Args... args) {
    return reinterpret_cast<Fn*>(t.function)(std::forward<Args>(args)...);
  }
  template <class Obj>
  static R CallObject(Target t, Args... args) {
    return (*static_cast<Obj*>(t.object))(std::forward<Args>(args)...);
  }

  Target m_target{nullptr};
  R (*m_call)(Target, Args...) = nullptr;
};

}  // namespace qsl

#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace qsl {

template <class Signature>
class FunctionRef;

// A non-owning reference to a callable, for callbacks that are only used
// during the call they are passed to (the resolution hooks of one
// evaluation). Cheap to make and to copy, never allocates; may be empty.
// The referenced callable must outlive every call through the reference.
template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
  FunctionRef() noexcept = default;
  FunctionRef(std::nullptr_t) noexcept {}

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept  // NOLINT: implicit like std::function
      : m_object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        m_call([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        }) {}

  explicit operator bool() const noexcept { return m_call != nullptr; }

  R operator()(Args... args) const { return m_call(m_object, std::forward<Args>(args)...); }

private:
  void* m_object = nullptr;
  R (*m_call)(void*, Args...) = nullptr;
};

}  // namespace qsl

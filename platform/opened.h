#pragma once

#include <cerrno>
#include <optional>
#include <utility>

namespace zeph::platform {

// What an opening gave: the handle, or nothing and why (an errno value, never 0 then). The reason
// travels with the handle, so that nobody above the platform asks a global for it.
template <typename Handle>
struct Opened {
  std::optional<Handle> handle;
  int error = 0;

  // A failure whose reason went missing is still a failure: an input/output error.
  static Opened failed(int why) { return {std::nullopt, why != 0 ? why : EIO}; }

  explicit operator bool() const { return handle.has_value(); }
  Handle& operator*() & { return *handle; }
  const Handle& operator*() const& { return *handle; }
  Handle&& operator*() && { return *std::move(handle); }
  Handle* operator->() { return &*handle; }
  const Handle* operator->() const { return &*handle; }
};

}  // namespace zeph::platform

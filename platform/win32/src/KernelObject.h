// The base of everything a HANDLE or SC_HANDLE can name.
#pragma once

namespace QuorWin32 {

enum class ObjectKind { File, Mapping, Event, ServiceManager, Service };

// Objects are shared: the handle table holds one reference per handle, and a
// call in progress (a wait, a mapped view) holds its own, so closing a handle
// while another thread uses the object is safe.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual ObjectKind kind() const noexcept = 0;
};

}  // namespace QuorWin32

// The interop devices and their registered objects by handle. One lock
// guards them and each lock or unlock, whose copies use the device's
// immediate context.
#pragma once

#include <GL/gl.h>
#include <d3d11.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "InteropObject.h"

namespace QuorGl {

class InteropRegistry {
 public:
  static InteropRegistry& instance() noexcept;

  // All fail with a Win32 code (WglFailure).
  HANDLE openDevice(void* dxDevice);
  void closeDevice(HANDLE device);
  HANDLE registerObject(HANDLE device, void* dxObject, GLuint name, GLenum type, GLenum access);
  void unregisterObject(HANDLE device, HANDLE object);
  void lock(HANDLE device, GLint count, HANDLE* objects);
  void unlock(HANDLE device, GLint count, HANDLE* objects);

 private:
  struct Device {
    ID3D11Device* device = nullptr;
    std::map<HANDLE, std::unique_ptr<InteropObject>> objects;
    ~Device();
  };

  InteropRegistry() = default;
  Device& findDevice(HANDLE device);
  // The objects named by `objects`, each of `device` and used by the
  // calling thread's context, each once.
  std::vector<InteropObject*> findObjects(Device& device, GLint count, HANDLE* objects);
  HANDLE nextHandle() noexcept { return reinterpret_cast<HANDLE>(nextHandle_++); }

  std::mutex mutex_;
  std::map<HANDLE, std::unique_ptr<Device>> devices_;
  // Device and object handles come from one sequence and are never reused,
  // so one passed for the other, or a stale one, is refused.
  uintptr_t nextHandle_ = 0x51570000;
};

}  // namespace QuorGl

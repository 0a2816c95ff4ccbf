// The interop device: a Direct3D backend of the OpenGL backend's own and the
// WGL_NV_DX_interop2 handle of its device. Shared by the interop textures of
// one OpenGL backend; the last of them closes it.
#pragma once

#include <memory>

#include "render/gl/GlDefs.h"

namespace Quor {

class IRenderingBackend;

class DXInteropInfo {
 public:
  // Makes the Direct3D backend (the default adapter) and opens its device
  // for interop; both must be non-null ("null ptr of type ...").
  DXInteropInfo();
  // wglDXCloseDeviceNV (a failure is logged), then the Direct3D backend goes.
  ~DXInteropInfo();
  DXInteropInfo(const DXInteropInfo&) = delete;
  DXInteropInfo& operator=(const DXInteropInfo&) = delete;

  const std::shared_ptr<IRenderingBackend>& d3d() const noexcept { return d3d_; }
  gl::WglHandle device() const noexcept { return device_; }

 private:
  std::shared_ptr<IRenderingBackend> d3d_;
  gl::WglHandle device_ = nullptr;
};

}  // namespace Quor

// The interop half of a shared OpenGL render texture: the Direct3D render
// texture behind it and its WGL_NV_DX_interop2 registration. Locking hands
// the texture to OpenGL, unlocking gives it back to Direct3D (and so to the
// compositor, which reads the Direct3D texture).
#pragma once

#include <memory>

#include "render/core/RenderTextureInterop.h"
#include "render/gl/GlDefs.h"

namespace Quor {

class DXInteropInfo;
class IRenderTexture;

class Win32SharedTextureData : public RenderTextureInterop {
 public:
  Win32SharedTextureData(std::shared_ptr<DXInteropInfo> device, std::shared_ptr<IRenderTexture> d3dTexture,
                         gl::WglHandle registration);
  // wglDXUnregisterObjectNV; a failure is logged.
  ~Win32SharedTextureData() override;

  // "Failed to lock gl d3d texture: " + the last error.
  void lock() override;
  // "Failed to unlock gl d3d texture: " + the last error.
  void unlock() override;

  const std::shared_ptr<IRenderTexture>& d3dTexture() const noexcept { return d3dTexture_; }

 private:
  std::shared_ptr<DXInteropInfo> device_;
  std::shared_ptr<IRenderTexture> d3dTexture_;
  gl::WglHandle registration_;
};

}  // namespace Quor

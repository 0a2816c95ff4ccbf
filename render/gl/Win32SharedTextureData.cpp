/*
 * Keeps one Direct3D texture registered with OpenGL for the life of the object. The constructor
 * takes a handle that is already registered, lock and unlock bracket each stretch of OpenGL use,
 * and the destructor ends the registration. All three calls go through the device of the shared
 * DXInteropInfo.
 */
#include "render/gl/Win32SharedTextureData.h"

#include <windows.h>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/core/IRenderTexture.h"
#include "render/gl/DXInteropInfo.h"
#include "render/gl/GlLoader.h"

namespace Quor {

Win32SharedTextureData::Win32SharedTextureData(std::shared_ptr<DXInteropInfo> device,
                                               std::shared_ptr<IRenderTexture> d3dTexture,
                                               gl::WglHandle registration)
    : device_(std::move(device)), d3dTexture_(std::move(d3dTexture)), registration_(registration) {}

// No exception may leave a destructor, so a zero result and a throw both end in the log. The
// members are destroyed after this body, so the device is still held during the call.
Win32SharedTextureData::~Win32SharedTextureData() {
  try {
    if (gl::wglDXUnregisterObjectNV(device_->device(), registration_) == 0) {
      LogStream(LogLevel::Error, "wglDXUnregisterObjectNV:") << SystemErrorText(GetLastError());
    }
  } catch (...) {
    LogStream(LogLevel::Error, "wglDXUnregisterObjectNV:") << CurrentExceptionText();
  }
}

void Win32SharedTextureData::lock() {
  // The call takes an array of handles, so the single registration goes in as an array of one.
  gl::WglHandle objects[1] = {registration_};
  if (gl::wglDXLockObjectsNV(device_->device(), 1, objects) == 0) {
    (ThrowStream("Failed to lock gl d3d texture: ") << GetLastError()).raise();
  }
}

void Win32SharedTextureData::unlock() {
  gl::WglHandle objects[1] = {registration_};
  if (gl::wglDXUnlockObjectsNV(device_->device(), 1, objects) == 0) {
    (ThrowStream("Failed to unlock gl d3d texture: ") << GetLastError()).raise();
  }
}

}  // namespace Quor

/*
 * Pairs a Direct3D 11 backend with the WGL interop handle opened on its device, and closes that
 * handle before the backend is released.
 */
#include "render/gl/DXInteropInfo.h"

#include <windows.h>

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/SystemErrorText.h"
#include "common/logging/LogStream.h"
#include "common/platform/NotNull.h"
#include "render/core/BackendFactory.h"
#include "render/core/IRenderingBackend.h"
#include "render/gl/GlLoader.h"

namespace Quor {

DXInteropInfo::DXInteropInfo() {
  // Adapter id 0 names no adapter: the Direct3D backend logs that and takes
  // the default one.
  d3d_ = NotNull<std::shared_ptr<IRenderingBackend>>(createBackendForApi(AdapterId{0, 0}, kBackendFlagD3D11)).get();
  ID3D11Device* device = NotNull<ID3D11Device*>(d3d_->getD3DDevice()).get();
  // Opened last: if this throws, the destructor does not run, and there is no handle to close.
  device_ = NotNull<gl::WglHandle>(gl::wglDXOpenDeviceNV(device)).get();
}

DXInteropInfo::~DXInteropInfo() {
  // An exception leaving a destructor would end the program, so it is logged instead.
  try {
    if (gl::wglDXCloseDeviceNV(device_) == 0) {
      LogStream(LogLevel::Error, "wglDXCloseDeviceNV:") << SystemErrorText(GetLastError());
    }
  } catch (...) {
    LogStream(LogLevel::Error, "wglDXCloseDeviceNV:") << CurrentExceptionText();
  }
}

}  // namespace Quor

/*
 * Makes a window that is never shown and gives its device context a pixel format, which WGL
 * requires before a context can be created on it. The constructor's steps build on each other, and
 * a late failure undoes the earlier ones by hand, because the destructor doesn't run for an object
 * whose constructor throws.
 */
#include "tools/glhost/GlHostWindow.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace QuorGlHost {
namespace {

// The names here are ASCII: widened unit by unit.
std::basic_string<WCHAR> Wide(const std::string& ascii) { return std::basic_string<WCHAR>(ascii.begin(), ascii.end()); }

}  // namespace

void FailedStep(const std::string& step) {
  throw std::runtime_error(step + " failed (error " + std::to_string(GetLastError()) + ")");
}

GlHostWindow::GlHostWindow(const std::string& className, const std::string& title, int width, int height) {
  const std::basic_string<WCHAR> windowClassName = Wide(className);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = windowClassName.c_str();
  // The class stays registered after a window is destroyed, so a second window of the same class
  // name finds it there and goes on.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    FailedStep("RegisterClassExW");
  }
  RECT frame{0, 0, width, height};
  // A pop-up: a captioned window would be held to the minimum window size.
  AdjustWindowRect(&frame, WS_POPUP, FALSE);
  window_ = CreateWindowExW(0, windowClassName.c_str(), Wide(title).c_str(), WS_POPUP, 0, 0,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) FailedStep("CreateWindowExW");
  dc_ = GetDC(window_);
  if (dc_ == nullptr) {
    DestroyWindow(window_);
    FailedStep("GetDC");
  }
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cRedBits = format.cGreenBits = format.cBlueBits = format.cAlphaBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  // Returns the index of the closest match, which may differ from the request; 0 means failure. A
  // window's pixel format can be set only once.
  const int chosen = ChoosePixelFormat(dc_, &format);
  if (chosen == 0 || !SetPixelFormat(dc_, chosen, &format)) {
    const std::string step = chosen == 0 ? "ChoosePixelFormat" : "SetPixelFormat";
    // Kept over the cleanup, whose calls may change the last error that FailedStep reports.
    const DWORD error = GetLastError();
    ReleaseDC(window_, dc_);
    DestroyWindow(window_);
    SetLastError(error);
    FailedStep(step);
  }
}

GlHostWindow::~GlHostWindow() {
  ReleaseDC(window_, dc_);
  DestroyWindow(window_);
}

}  // namespace QuorGlHost

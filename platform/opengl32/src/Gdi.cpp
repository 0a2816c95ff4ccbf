#include "Gdi.h"

#include <dlfcn.h>

namespace QuorGl {

namespace {

// The Win32 stand-in, found through one of its exports (this library links it).
void* Win32Library() noexcept {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&SetLastError), &info) == 0 || !info.dli_fname) return nullptr;
  return ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}

template <class F>
void Find(void* library, const char* name, F& slot) noexcept {
  slot = library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}

}  // namespace

const Gdi& Gdi::instance() noexcept {
  static const Gdi gdi;
  return gdi;
}

Gdi::Gdi() noexcept {
  void* win32 = Win32Library();
  Find(win32, "GetPixelFormat", getPixelFormat_);
  Find(win32, "WindowFromDC", windowFromDc_);
  Find(win32, "GetClientRect", getClientRect_);
  Find(win32, "quor_win32_set_swap_buffers_hook", setSwapBuffersHook_);
  // The library stays loaded: this one links it.
  if (win32) ::dlclose(win32);
}

std::optional<int> Gdi::pixelFormat(HDC dc) const noexcept {
  if (!getPixelFormat_) return std::nullopt;
  return getPixelFormat_(dc);
}

std::optional<ClientSize> Gdi::clientSize(HDC dc) const noexcept {
  if (!windowFromDc_ || !getClientRect_) return std::nullopt;
  void* window = windowFromDc_(dc);
  Rect rect{};
  if (!window || !getClientRect_(window, &rect)) return std::nullopt;
  return ClientSize{rect.right - rect.left, rect.bottom - rect.top};
}

void Gdi::setSwapBuffersHook(BOOL (*hook)(HDC)) const noexcept {
  if (setSwapBuffersHook_) setSwapBuffersHook_(hook);
}

}  // namespace QuorGl

/*
 * Reads a device context's pixel format and window size, saving the thread's last-error value
 * before the system calls and restoring it after them, whether they succeed or not.
 */
#include "Gdi.h"

namespace QuorGl {

int PixelFormatOf(HDC dc) noexcept {
  // Asking must not change the caller's last error.
  const DWORD error = GetLastError();
  const int format = GetPixelFormat(dc);
  SetLastError(error);
  return format;
}

std::optional<ClientSize> ClientSizeOf(HDC dc) noexcept {
  const DWORD error = GetLastError();
  HWND window = WindowFromDC(dc);
  RECT rect{};
  const bool ok = window && GetClientRect(window, &rect);
  SetLastError(error);
  if (!ok) return std::nullopt;
  return ClientSize{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace QuorGl

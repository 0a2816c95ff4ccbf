// What this library asks the Win32 stand-in about a device context: its
// pixel format and the client size of its window.
#pragma once

#include <GL/gl.h>

#include <optional>

namespace QuorGl {

struct ClientSize {
  int width = 0;
  int height = 0;
};

// The DC's pixel format, 0 for none (or for what is no DC).
int PixelFormatOf(HDC dc) noexcept;
// The client size of the DC's window; nullopt without a window.
std::optional<ClientSize> ClientSizeOf(HDC dc) noexcept;

}  // namespace QuorGl

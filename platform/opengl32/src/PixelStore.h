// Pixel transfer state of the current context, saved and set to plain rows
// for this library's own uploads and read-backs, and given back afterwards,
// so the application's settings and bindings are never disturbed.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace QuorGl {

class PixelStore {
 public:
  enum class Direction { Unpack, Pack };
  // `rowLength` in pixels (0: the width of the transfer).
  PixelStore(Direction direction, GLint rowLength) noexcept;
  ~PixelStore();
  PixelStore(const PixelStore&) = delete;
  PixelStore& operator=(const PixelStore&) = delete;

 private:
  Direction direction_;
  GLint alignment_ = 4, rowLength_ = 0, skipRows_ = 0, skipPixels_ = 0, buffer_ = 0;
};

}  // namespace QuorGl

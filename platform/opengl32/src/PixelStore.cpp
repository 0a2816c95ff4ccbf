/*
 * Saves the current context's pixel transfer settings on construction, sets plain rows, and
 * restores the saved values on destruction. The same context must be current at both ends, since
 * the settings belong to it.
 */
#include "PixelStore.h"

#include "GlFunctions.h"

namespace QuorGl {

namespace {

// One table per direction lets the constructor and destructor share their code; the initialisers
// below follow this field order.
struct Names {
  GLenum alignment, rowLength, skipRows, skipPixels, target, binding;
};

constexpr Names kUnpack{GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                        GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING};
constexpr Names kPack{GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                      GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING};

}  // namespace

PixelStore::PixelStore(Direction direction, GLint rowLength) noexcept : direction_(direction) {
  const Names& n = direction == Direction::Unpack ? kUnpack : kPack;
  glGetIntegerv(n.alignment, &alignment_);
  glGetIntegerv(n.rowLength, &rowLength_);
  glGetIntegerv(n.skipRows, &skipRows_);
  glGetIntegerv(n.skipPixels, &skipPixels_);
  glGetIntegerv(n.binding, &buffer_);
  glPixelStorei(n.alignment, 4);
  glPixelStorei(n.rowLength, rowLength);
  glPixelStorei(n.skipRows, 0);
  glPixelStorei(n.skipPixels, 0);
  // While a pixel buffer is bound, GL reads a transfer's pointer argument as an offset into that
  // buffer, so transfers with client memory need it unbound.
  if (buffer_ != 0) Gl().bindBuffer(n.target, 0);
}

PixelStore::~PixelStore() {
  const Names& n = direction_ == Direction::Unpack ? kUnpack : kPack;
  glPixelStorei(n.alignment, alignment_);
  glPixelStorei(n.rowLength, rowLength_);
  glPixelStorei(n.skipRows, skipRows_);
  glPixelStorei(n.skipPixels, skipPixels_);
  if (buffer_ != 0) Gl().bindBuffer(n.target, static_cast<GLuint>(buffer_));
}

}  // namespace QuorGl

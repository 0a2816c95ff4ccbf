// A GL object name, and whether its holder made it (and deletes it) or only
// borrows it (a host's texture).
#pragma once

#include "common/platform/Optional.h"
#include "render/gl/GlDefs.h"

namespace Quor {

struct GlResource {
  Optional<gl::GLuint> name;
  bool owned = false;

  // "null id" when there is no name.
  gl::GLuint get() const;
};

}  // namespace Quor

// An OpenGL texture presented as a Quor_GLTexture.
#pragma once

#include "render/core/TextureRef.h"

namespace Quor {

class TextureRef_OGL : public TextureRef {
 public:
  TextureRef_OGL(Texture* owner, const Quor_GLTexture& info);

 private:
  // The base only stores the pointer; the member is filled right after.
  Quor_GLTexture info_;
};

}  // namespace Quor

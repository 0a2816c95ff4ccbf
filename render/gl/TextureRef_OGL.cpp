/*
 * Keeps its own copy of the texture info beside the base.
 */
#include "render/gl/TextureRef_OGL.h"

namespace Quor {

TextureRef_OGL::TextureRef_OGL(Texture* owner, const Quor_GLTexture& info) : TextureRef(owner, &info_), info_(info) {}

}  // namespace Quor

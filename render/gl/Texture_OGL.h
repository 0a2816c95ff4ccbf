// An OpenGL texture: its name (owned, or the host's), its type index (2D,
// cube map, rectangle) and its size.
#pragma once

#include "render/core/Texture.h"
#include "render/gl/Base_OGL.h"
#include "render/gl/GlResource.h"

namespace Quor {

class Texture_OGL : public Texture, public Base_OGL {
 public:
  Texture_OGL(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl, GlResource name, int32_t type,
              glm::ivec2 size);
  // Deletes an owned name on the context; failures are logged.
  ~Texture_OGL() override;

  bool isValid() const override { return name_.name.has_value(); }
  std::unique_ptr<TextureRef> makeRef() override;
  void upload(Image& image, bool releaseAfter, bool recreate) override;

  // "null id" without a name.
  gl::GLuint name() const { return name_.get(); }
  int32_t type() const noexcept { return type_; }

 private:
  GlResource name_;
  int32_t type_;
};

}  // namespace Quor

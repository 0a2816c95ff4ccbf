// An entity of the OpenGL backend: the common fields and the backend's
// program cache, which its draws take their programs from.
#pragma once

#include <memory>

#include "render/core/IEntity.h"
#include "render/gl/Base_OGL.h"
#include "render/gl/GlProgram.h"

namespace Quor {

class GlEntity : public IEntity, public Base_OGL {
 public:
  GlEntity(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl, std::shared_ptr<GlProgramCache> programs)
      : IEntity(std::move(backend)), Base_OGL(ogl), programs_(std::move(programs)) {}

  const std::shared_ptr<GlProgramCache>& programs() const noexcept { return programs_; }

 private:
  std::shared_ptr<GlProgramCache> programs_;
};

}  // namespace Quor

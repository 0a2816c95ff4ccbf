// An OpenGL mesh: a vertex array over a vertex buffer of 40-byte vertices
// and a buffer of 32-bit indices.
#pragma once

#include <vector>

#include "render/core/IMesh.h"
#include "render/core/Vertex.h"
#include "render/gl/Base_OGL.h"
#include "render/gl/GlDefs.h"

namespace Quor {

class Mesh_OGL : public IMesh, public Base_OGL {
 public:
  Mesh_OGL(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl, const std::vector<Vertex>& vertices,
           const std::vector<uint32_t>& indices);
  ~Mesh_OGL() override;

  uint32_t indexCount() const override { return indexCount_; }
  gl::GLuint vertexArray() const noexcept { return vertexArray_; }

 private:
  gl::GLuint vertexArray_ = 0;
  gl::GLuint vertexBuffer_ = 0;
  gl::GLuint indexBuffer_ = 0;
  uint32_t indexCount_ = 0;
};

}  // namespace Quor

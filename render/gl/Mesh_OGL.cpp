/*
 * Puts vertices and indices into GL buffers once, at construction, and records their layout in a
 * vertex array, so a draw needs just that array bound. Creation and deletion both run on the
 * backend's context, and the vertex array is bound through GlContext to keep its tracked state
 * true.
 */
#include "render/gl/Mesh_OGL.h"

#include <cstddef>

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "render/gl/Backend_OGL.h"
#include "render/gl/GlLoader.h"

namespace Quor {
namespace {

// Sizes count floats: 3 + 2 + 2 + 2 + 1 = 10, or 40 bytes, the stride of one vertex.
struct Attribute {
  gl::GLuint index;
  gl::GLint size;
  size_t offset;
};
// pos, texR, texG, texB, alpha: the locations the programs bind.
constexpr Attribute kAttributes[] = {
    {0, 3, offsetof(Vertex, position)}, {1, 2, offsetof(Vertex, texRed)},  {2, 2, offsetof(Vertex, texGreen)},
    {3, 2, offsetof(Vertex, texBlue)},  {4, 1, offsetof(Vertex, weight)},
};

}  // namespace

Mesh_OGL::Mesh_OGL(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl, const std::vector<Vertex>& vertices,
                   const std::vector<uint32_t>& indices)
    : IMesh(std::move(backend)), Base_OGL(ogl), indexCount_(static_cast<uint32_t>(indices.size())) {
  ogl.onContext([&](GlContext& context) {
    // GL_ARRAY_BUFFER is not vertex-array state, and the saved state does not
    // hold it: on the host's context, a host that binds a buffer once and
    // fills it later would fill the quad's.
    gl::GLint hostArrayBuffer = 0;
    gl::glGetIntegerv(gl::ARRAY_BUFFER_BINDING, &hostArrayBuffer);
    gl::glGenVertexArrays(1, &vertexArray_);
    // Bound before the index buffer and the attributes, because the vertex array that is bound
    // records both.
    context.bindVertexArray(vertexArray_);
    gl::glGenBuffers(1, &vertexBuffer_);
    gl::glBindBuffer(gl::ARRAY_BUFFER, vertexBuffer_);
    gl::glBufferData(gl::ARRAY_BUFFER, static_cast<gl::GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     gl::STATIC_DRAW);
    gl::glGenBuffers(1, &indexBuffer_);
    gl::glBindBuffer(gl::ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl::glBufferData(gl::ELEMENT_ARRAY_BUFFER, static_cast<gl::GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), gl::STATIC_DRAW);
    for (const Attribute& attribute : kAttributes) {
      // Takes its data from the buffer bound to GL_ARRAY_BUFFER at this moment, so the vertex
      // buffer must still be bound. The pointer argument is a byte offset into it.
      gl::glVertexAttribPointer(attribute.index, attribute.size, gl::FLOAT, 0, sizeof(Vertex),
                                reinterpret_cast<const void*>(attribute.offset));
      gl::glEnableVertexAttribArray(attribute.index);
    }
    gl::glBindBuffer(gl::ARRAY_BUFFER, static_cast<gl::GLuint>(hostArrayBuffer));
  });
}

Mesh_OGL::~Mesh_OGL() {
  try {
    ogl().onContext([&](GlContext& context) {
      // GL may hand out a deleted name again; a stale tracked name would then make a new array
      // look already bound.
      if (context.tracked().vertexArray == vertexArray_) context.bindVertexArray(0);
      gl::glDeleteVertexArrays(1, &vertexArray_);
      const gl::GLuint buffers[2] = {vertexBuffer_, indexBuffer_};
      gl::glDeleteBuffers(2, buffers);
    });
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to delete GL mesh: ") << CurrentExceptionText();
  }
}

}  // namespace Quor

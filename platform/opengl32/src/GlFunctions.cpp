/*
 * Looks up GL entry points by name through eglGetProcAddress on the first call of Gl(); the
 * static's initialization is thread-safe, and later calls return the same table.
 */
#include "GlFunctions.h"

#include "EglDisplay.h"

namespace QuorGl {

namespace {

template <class F>
void Resolve(F& slot, const char* name) noexcept {
  slot = reinterpret_cast<F>(eglGetProcAddress(name));
}

}  // namespace

const GlFunctions& Gl() noexcept {
  static const GlFunctions functions = [] {
    GlFunctions f{};
    Resolve(f.bindBuffer, "glBindBuffer");
    Resolve(f.textureSubImage2D, "glTextureSubImage2D");
    Resolve(f.getTextureImage, "glGetTextureImage");
    return f;
  }();
  return functions;
}

}  // namespace QuorGl

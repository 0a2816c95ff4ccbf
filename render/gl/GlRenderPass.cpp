/*
 * Runs one pass on the backend's GL context: clears the target if asked, draws its entities and
 * ends with either a present or a fence. The pass writes what it wants bound into the context's
 * desired state, and applyDesired makes that current before a GL call depends on it. The camera
 * callback sets the viewport and yields the view-projection; the entity callback checks ownership,
 * fills in program, mesh, texture and blending, and draws. Targets with Direct3D's rows differ in
 * two places, the viewport's origin and a flip of clip space.
 */
#include "render/gl/GlRenderPass.h"

#include "common/errors/ThrowStream.h"
#include "render/core/ICamera.h"
#include "render/core/IEntity.h"
#include "render/core/IRenderTarget.h"
#include "render/gl/Backend_OGL.h"
#include "render/gl/Fence_OGL.h"
#include "render/gl/GlContext.h"
#include "render/gl/GlEntity.h"
#include "render/gl/GlLoader.h"
#include "render/gl/Mesh_OGL.h"
#include "render/gl/Texture_OGL.h"

namespace Quor {
namespace {

// Without a texture the rectangle scale is the one of a 1024 x 1024 texture.
constexpr glm::vec2 kNoTextureSize{1024.0f, 1024.0f};

// The host's scissor test and face culling are no part of the saved state,
// and on the host's context either would clip the module's clear and draws
// or drop its quads (wound clockwise in GL's clip space). Off for the pass,
// as the host had them after it.
class HostClipAndCullOff {
 public:
  HostClipAndCullOff() {
    for (Cap& cap : caps_) {
      // The state found is recorded per capability, so the destructor turns back on just what was
      // on before.
      cap.wasOn = gl::glIsEnabled(cap.name) != 0;
      if (cap.wasOn) gl::glDisable(cap.name);
    }
  }
  ~HostClipAndCullOff() {
    // Only reached with the entry points found (the constructor used
    // them), so nothing here throws; the catch keeps it so.
    try {
      for (const Cap& cap : caps_) {
        if (cap.wasOn) gl::glEnable(cap.name);
      }
    } catch (...) {
    }
  }
  // A copy would carry the same record and switch the host's capabilities back on a second time,
  // possibly in the middle of a pass.
  HostClipAndCullOff(const HostClipAndCullOff&) = delete;
  HostClipAndCullOff& operator=(const HostClipAndCullOff&) = delete;

 private:
  struct Cap {
    gl::GLenum name;
    bool wasOn;
  };
  Cap caps_[2] = {{gl::SCISSOR_TEST, false}, {gl::CULL_FACE, false}};
};

// y' = -y in clip space.
const glm::mat4 kFlipClipY(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           1.0f);

}  // namespace

GlRenderPass::GlRenderPass(std::shared_ptr<IRenderingBackend> backend, std::shared_ptr<IRenderTarget> target,
                           Backend_OGL& ogl, GlResource framebuffer, std::function<void()> present,
                           bool direct3DRows)
    : IRenderPass(std::move(backend), std::move(target)),
      Base_OGL(ogl),
      framebuffer_(framebuffer),
      present_(std::move(present)),
      direct3DRows_(direct3DRows) {}

// GL counts y from the bottom, so the rectangle's bottom edge becomes the origin. With height 200,
// (10, 20, 110, 70) gives x 10, y 200 - 70 = 130, width 100 and height 50.
glm::ivec4 GlRenderPass::FlipViewport(glm::ivec4 rect, int height) noexcept {
  return glm::ivec4(rect.x, height - rect.w, rect.z - rect.x, rect.w - rect.y);
}

// Row 0 is already the top here, so the top edge stays the origin: (10, 20, 110, 70) gives (10,
// 20, 100, 50).
glm::ivec4 GlRenderPass::TopDownViewport(glm::ivec4 rect) noexcept {
  return glm::ivec4(rect.x, rect.y, rect.z - rect.x, rect.w - rect.y);
}

PassWait GlRenderPass::execute(bool clear, bool wantFence) {
  // Fetched before the context is entered, so a pass without a framebuffer name fails with "null
  // id" before any GL state changes.
  const gl::GLuint framebuffer = framebuffer_.get();
  Backend_OGL& backend = ogl();
  return backend.onContext([&](GlContext& context) -> PassWait {
    // Lives inside the callback because its constructor and destructor both call GL and need the
    // context current. It ends when the callback returns or throws, after the present or the
    // fence.
    const HostClipAndCullOff clipAndCullOff;
    context.desired().framebuffer = framebuffer;
    if (clear) {
      // The desired framebuffer is just a wish until it is applied; without this the clear would
      // hit whatever is bound now. glClear ignores the viewport, so the whole target is cleared.
      context.applyDesired();
      const glm::vec4 colour = target()->clearColor();
      gl::glClearColor(colour.r, colour.g, colour.b, colour.a);
      gl::glClear(gl::COLOR_BUFFER_BIT);
    }

    const auto setCamera = [&](const ICamera& camera) {
      const glm::ivec2 size = target()->size();
      glm::ivec4 viewport(0, 0, size.x, size.y);
      if (camera.viewport()) {
        viewport = direct3DRows_ ? TopDownViewport(*camera.viewport()) : FlipViewport(*camera.viewport(), size.y);
      }
      // Recorded here and made current by the applyDesired of the next entity drawn.
      context.desired().viewport = viewport;
      // Taken from the viewport rather than the target, so a camera that covers part of the target
      // keeps its proportions: a 400 x 200 viewport gives 2.0.
      const float aspect = static_cast<float>(viewport.z) / static_cast<float>(viewport.w);
      const glm::mat4 viewProjection = camera.projection(aspect) * camera.view();
      // The flip stands on the left so that it acts after the projection, on clip-space y. It also
      // reverses the winding of triangles, which has no effect while face culling is off.
      return direct3DRows_ ? kFlipClipY * viewProjection : viewProjection;
    };
    drawItems(setCamera,
              [&](IEntity& entity, const glm::mat4& mvp, const glm::mat4&) { drawEntity(context, entity, mvp); });

    if (present_) {
      present_();
      if (!wantFence) return nullptr;
      // Read right after the present and captured by value, so the returned function just hands
      // back this timing however late it is called. This path makes no fence.
      const VSyncTimingInfo timing = timedWaitEnded();
      return [timing] { return timing; };
    }
    return fenceWaitIfWanted(wantFence);
  });
}

void GlRenderPass::drawEntity(GlContext& context, IEntity& entity, const glm::mat4& mvp) {
  Backend_OGL& backend = ogl();
  // Another backend's names mean nothing (or something else) on this context.
  auto* mesh = dynamic_cast<Mesh_OGL*>(entity.mesh().get());
  // A missing mesh ends here too, since the cast of a null pointer gives null.
  if (mesh == nullptr || &mesh->ogl() != &backend) ThrowStream("Backend mismatch for mesh").raise();
  if (dynamic_cast<GlEntity*>(&entity) == nullptr || entity.backend() != &backend) {
    ThrowStream("Backend mismatch for entity").raise();
  }
  GlState& desired = context.desired();
  if (entity.blendMode() == 1) {
    desired.blendSrc = gl::SRC_ALPHA;
    desired.blendDst = gl::ONE_MINUS_SRC_ALPHA;
    desired.blendEnabled = true;
  } else {
    // The factors keep their last values, as they have no effect while blending is off.
    desired.blendEnabled = false;
  }
  glm::vec2 texSize = kNoTextureSize;
  int variant = kProgramVariantDefault;
  if (entity.texture()) {
    auto* texture = dynamic_cast<Texture_OGL*>(entity.texture().get());
    if (texture == nullptr || &texture->ogl() != &backend) ThrowStream("Backend mismatch for texture").raise();
    // One slot per texture type; the slots of the other types keep what earlier entities wanted.
    desired.textures[texture->type()] = texture->name();
    texSize = glm::vec2(texture->size());
    if (texture->type() == kTextureTypeRectangle) variant = kProgramVariantRectangle;
  }
  const GlProgram& program = backend.program(entity.shader(), variant);
  if (program.program == 0) ThrowStream("null id").raise();
  desired.program = program.program;
  desired.vertexArray = mesh->vertexArray();
  // Must come before the uniforms, because glUniform writes to the program in use, and before the
  // draw, which reads the bound vertex array.
  context.applyDesired();
  // GL gives location -1 for a uniform the program does not use, so each one is set only if
  // present. The matrix goes in untransposed, as glm stores columns first like GL.
  if (program.mvpLocation >= 0) gl::glUniformMatrix4fv(program.mvpLocation, 1, 0, &mvp[0][0]);
  if (program.texSizeLocation >= 0) gl::glUniform2f(program.texSizeLocation, texSize.x, texSize.y);
  if (program.colorLocation >= 0) {
    const glm::vec4 colour = entity.color();
    gl::glUniform4f(program.colorLocation, colour.r, colour.g, colour.b, colour.a);
  }
  // The null pointer is an offset of 0 into the index buffer that the vertex array holds.
  gl::glDrawElements(gl::TRIANGLES, static_cast<gl::GLsizei>(mesh->indexCount()), gl::UNSIGNED_INT, nullptr);
}

}  // namespace Quor

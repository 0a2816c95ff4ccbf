/*
 * Creates the OpenGL resources of a backend and runs its GL work through onContext, which keeps a
 * record of the context's bindings. The platform class must call initialiseContext once a context
 * exists: in own-context mode that is where the record is filled, and later operations trust it.
 * Plain and shared render textures both go through makeRenderTexture, which for shared ones first
 * makes or opens a Direct3D texture on the interop device. Programs are built on demand into one
 * cache, which the platform class has to empty while its context still lives.
 */
#include "render/gl/Backend_OGL.h"

#include "common/config/Config.h"
#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "common/platform/NotNull.h"
#include "render/core/DescriptorCast.h"
#include "render/core/IRenderTexture.h"
#include "render/core/TextureRef.h"
#include "render/gl/DXInteropInfo.h"
#include "render/gl/Fence_OGL.h"
#include "render/gl/GlBackbuffer.h"
#include "render/gl/GlDebugOutput.h"
#include "render/gl/GlEntity.h"
#include "render/gl/GlLoader.h"
#include "render/gl/Mesh_OGL.h"
#include "render/gl/RenderTexture_OGL.h"
#include "render/gl/Texture_OGL.h"
#include "render/gl/Win32SharedTextureData.h"

namespace Quor {
namespace {

// More pending errors than any context queues: a context that keeps
// answering with an error (none current, on some systems) ends the drain.
constexpr int kMaxPendingErrors = 64;

// A null answer from glGetString becomes an empty string, since building a std::string from null
// is undefined.
std::string GlString(gl::GLenum name) {
  const gl::GLubyte* text = gl::glGetString(name);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Write maps to the discard mode, so earlier contents of the texture may be lost once GL has it.
// Any value without a case, None included, raises.
gl::GLenum InteropAccess(SharedTextureAccess access) {
  switch (access) {
    case SharedTextureAccess::Read: return gl::ACCESS_READ_ONLY_NV;
    case SharedTextureAccess::Write: return gl::ACCESS_WRITE_DISCARD_NV;
    case SharedTextureAccess::ReadWrite: return gl::ACCESS_READ_WRITE_NV;
    default: (ThrowStream("Unknown access specifier: ") << static_cast<int32_t>(access)).raise();
  }
}

}  // namespace

// Makes no GL call. PlatformMakeCurrent is pure virtual here and the override is out of reach
// during base construction, so the platform class calls initialiseContext from its own
// constructor.
Backend_OGL::Backend_OGL(bool hostContext, std::unique_ptr<IWindow> window)
    : RenderingBackendBase(BackendApi{2, kBackendApiOpenGL}, std::move(window)), hostContext_(hostContext) {}

// Can only report leftovers: the platform part is already destroyed, so onContext could no longer
// reach PlatformMakeCurrent to delete them. clearPrograms therefore belongs in the platform
// class's destructor.
Backend_OGL::~Backend_OGL() {
  if (!programs_->empty()) LogStream(LogLevel::Error, "Backend must clear resources");
}

// Calls PlatformMakeCurrent directly instead of using onContext, because the tracked record that
// onContext starts from does not exist yet.
void Backend_OGL::initialiseContext() {
  PlatformMakeCurrent();
  const std::string version = GlString(StringName(kStringVersion));
  extensions_ = readExtensions();
  LogStream(LogLevel::Debug, "GL Version: ") << version << "\n" << extensions_;
  if (GetConfigBool(ConfigKeys::OPENGL_ENABLE_DEBUG_OUTPUT, [] { return false; })) {
    EnableGlDebugOutput(extensions_, this);
  }
  // With a context of its own the backend does not refill this record in onContext, so from here
  // on each binding change has to go through GlContext or be noted there.
  tracked_ = ReadGlState();
  desired_ = tracked_;
}

// Before GL 3 the extensions come as one string; from 3 on they are asked for by index, as core
// profiles reject the single-string query. Both ways give a space-separated list: the names A,
// null and B become "A B".
std::string Backend_OGL::readExtensions() {
  const GlVersion version = ParseGlVersion(GlString(StringName(kStringVersion)));
  if (version.major < 3) return GlString(StringName(kStringExtensions));
  gl::GLint count = 0;
  gl::glGetIntegerv(gl::NUM_EXTENSIONS, &count);
  if (count < 0) (ThrowStream("invalid number of extensions: ") << count).raise();
  std::string list;
  for (gl::GLint i = 0; i < count; ++i) {
    const gl::GLubyte* name = gl::glGetStringi(StringName(kStringExtensions), static_cast<gl::GLuint>(i));
    if (name == nullptr) continue;
    if (!list.empty()) list += ' ';
    list += reinterpret_cast<const char*>(name);
  }
  return list;
}

// Does nothing on an empty cache, so no context is needed then. Otherwise the context must still
// exist.
void Backend_OGL::clearPrograms() noexcept {
  if (programs_->empty()) return;
  try {
    onContext([&](GlContext& context) {
      // GL only marks a program for deletion while it is in use, so it is unbound first.
      context.useProgram(0);
      DeletePrograms(*programs_);
    });
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to delete GL programs: ") << CurrentExceptionText();
    // The entries are dropped even though their GL names could not be deleted, which leaves the
    // cache empty for the base destructor's check.
    programs_->clear();
  }
}

AdapterId Backend_OGL::getAdapterId() { ThrowStream("AdapterId not implemented").raise(); }

void Backend_OGL::saveState() {
  onContext([&](GlContext&) { saved_ = ReadGlState(); });
}

// Needs a saved state; hasSavedState tells whether there is one. The record is copied and reset
// before it is applied, so a failure in onContext does not leave it marked as saved.
void Backend_OGL::restoreSavedState() {
  const GlState state = *saved_;
  saved_.reset();
  onContext([&](GlContext& context) { context.apply(state); });
}

// shared_from_this requires the backend to be owned by a shared_ptr already, so neither this nor
// the create methods may be called from a constructor.
std::unique_ptr<IFence> Backend_OGL::makeFence() { return std::make_unique<Fence_OGL>(shared_from_this(), *this); }

std::shared_ptr<ITexture> Backend_OGL::createTexture() {
  return std::make_shared<Texture_OGL>(shared_from_this(), *this, GlResource{}, kTextureType2D, glm::ivec2(0, 0));
}

// Wraps a texture name of the host. A name GL does not know, 0 included, is logged and gives null,
// while the later failures throw, so a caller has to handle both.
std::shared_ptr<ITexture> Backend_OGL::createTextureFromPointer(const QuorPublic::CompositorTexture& descriptor) {
  const gl::GLuint name = DescriptorCast<Quor_GLTexture>(descriptor).textureId;
  return onContext([&](GlContext& context) -> std::shared_ptr<ITexture> {
    if (!gl::glIsTexture(name)) {
      LogStream(LogLevel::Error, "Invalid GL texture id: ") << name;
      return nullptr;
    }
    // Errors left over from earlier calls are drained first. Otherwise the probe below would read
    // a stale error and reject the right target.
    for (int i = 0; i < kMaxPendingErrors; ++i) {
      const gl::GLenum error = gl::glGetError();
      if (error == gl::ERROR_NONE) break;
      LogStream(LogLevel::Warning, "Unchecked GL error: ") << GlErrorName(error);
    }
    if (!gl::glIsTexture(name)) (ThrowStream("Invalid texture: ") << name).raise();

    // The host does not say what kind of texture it hands over: the first
    // target the name binds to without an error is its type.
    int32_t found = -1;
    // A name already bound in the tracked record gives its type without a bind. Otherwise each
    // target is tried in turn: GL refuses a name that belongs to another target and keeps the old
    // binding, so failed tries leave the record true.
    for (int32_t type = 0; type < kTextureTypeCount && found < 0; ++type) {
      if (context.tracked().textures[type] == name) {
        found = type;
        break;
      }
      gl::glBindTexture(TextureTarget(type), name);
      if (gl::glGetError() == gl::ERROR_NONE) {
        // The bind above bypassed GlContext, so it is entered in the record by hand.
        context.noteTextureBound(type, name);
        found = type;
      }
    }
    if (found < 0) (ThrowStream("Unable to determine type of texture: ") << name).raise();

    // A cube map's size is the size of its faces.
    const gl::GLenum sizeTarget = found == kTextureTypeCube ? CubeFaceTarget(0) : TextureTarget(found);
    // Both start at -1 because a failed query leaves its output untouched; the check below then
    // catches it.
    gl::GLint width = -1;
    gl::GLint height = -1;
    gl::glGetTexLevelParameteriv(sizeTarget, 0, gl::TEXTURE_WIDTH, &width);
    gl::glGetTexLevelParameteriv(sizeTarget, 0, gl::TEXTURE_HEIGHT, &height);
    if (width < 0 || height < 0) (ThrowStream("GetTextureSize ") << width << " " << height).raise();
    // The false marks the name as not owned, so it stays the host's to delete.
    return std::make_shared<Texture_OGL>(shared_from_this(), *this, GlResource{name, false}, found,
                                         glm::ivec2(width, height));
  });
}

std::shared_ptr<IRenderTexture> Backend_OGL::createRenderTexture(int32_t width, int32_t height,
                                                                 SharedTextureAccess access) {
  return makeRenderTexture(width, height, access, nullptr);
}

// The zero size is a placeholder: makeRenderTexture takes the size from the opened Direct3D
// texture.
std::shared_ptr<IRenderTexture> Backend_OGL::openShared(const SharedTextureInfo& info, SharedTextureAccess access) {
  return makeRenderTexture(0, 0, access, &info);
}

// The member is a weak pointer and does not keep the device alive; the strong references are those
// handed to the interop data of shared textures.
std::shared_ptr<DXInteropInfo> Backend_OGL::interopDevice() {
  std::shared_ptr<DXInteropInfo> device = interop_.lock();
  if (!device) {
    device = onContext([&](GlContext&) { return std::make_shared<DXInteropInfo>(); });
    interop_ = device;
  }
  return device;
}

std::shared_ptr<IRenderTexture> Backend_OGL::makeRenderTexture(int32_t width, int32_t height,
                                                               SharedTextureAccess access,
                                                               const SharedTextureInfo* opened) {
  // Opening is shared whatever the access says. Creating is shared unless the access is None, so a
  // 256 x 256 request with None gets plain GL storage.
  const bool shared = opened != nullptr || access != SharedTextureAccess::None;
  return onContext([&](GlContext& context) -> std::shared_ptr<IRenderTexture> {
    std::shared_ptr<DXInteropInfo> device;
    std::shared_ptr<IRenderTexture> d3dTexture;
    gl::GLenum interopAccess = 0;
    if (shared) {
      const char* wglExtensions = gl::wglGetExtensionsStringEXT();
      // A null list is treated as empty, which ends in the same "not supported" error.
      if (!HasExtension(wglExtensions != nullptr ? wglExtensions : "", "WGL_NV_DX_interop2")) {
        ThrowStream("WGL_NV_DX_interop2 extension not supported").raise();
      }
      device = interopDevice();
      d3dTexture = NotNull<std::shared_ptr<IRenderTexture>>(
                       opened != nullptr ? device->d3d()->openSharedRenderTexture(opened, access)
                                         : device->d3d()->createRenderTexture(width, height, access))
                       .get();
      interopAccess = InteropAccess(access);
    }

    // For an opened texture this is the only source of the size, as width and height are 0 then.
    const glm::ivec2 size = d3dTexture ? d3dTexture->size() : glm::ivec2(width, height);
    gl::GLuint name = 0;
    gl::glGenTextures(1, &name);
    // Owned from here on: a failure below deletes the name with it.
    auto colour = std::make_shared<Texture_OGL>(shared_from_this(), *this, GlResource{name, true}, kTextureType2D, size);
    // glGenTextures only reserves a name; the first bind makes it a 2D texture. The storage and
    // parameter calls below act on this binding.
    context.bindTexture(kTextureType2D, name);

    std::unique_ptr<Win32SharedTextureData> interop;
    if (shared) {
      // The reference stays in scope through the registration, because the raw texture pointer is
      // read from its descriptor.
      std::unique_ptr<TextureRef> ref = d3dTexture->getColorTexture()->makeRef();
      auto* texture = DescriptorCast<Quor_DX11Texture>(*ref->descriptor()).texture;
      gl::WglHandle registration = NotNull<gl::WglHandle>(gl::wglDXRegisterObjectNV(
                                       device->device(), texture, name, TextureTarget(kTextureType2D), interopAccess))
                                       .get();
      interop = std::make_unique<Win32SharedTextureData>(device, d3dTexture, registration);
    } else {
      // Allocates level 0 only, with undefined contents until something is drawn or cleared.
      gl::glTexImage2D(gl::TEXTURE_2D, 0, gl::RGBA, width, height, 0, gl::RGBA, gl::UNSIGNED_BYTE, nullptr);
    }

    const gl::GLenum target = TextureTarget(kTextureType2D);
    gl::glTexParameteri(target, TextureParameter(kParamMagFilter), ParameterValue(kValueLinear));
    // GL's default minifying filter expects mipmaps; with level 0 alone the plain texture would
    // count as incomplete.
    gl::glTexParameteri(target, TextureParameter(kParamMinFilter), ParameterValue(kValueLinear));
    gl::glTexParameteri(target, TextureParameter(kParamWrapS), ParameterValue(kValueClampToEdge));
    gl::glTexParameteri(target, TextureParameter(kParamWrapT), ParameterValue(kValueClampToEdge));

    gl::GLuint framebuffer = 0;
    gl::glGenFramebuffers(1, &framebuffer);
    Optional<SharedTextureInfo> info;
    if (d3dTexture) info = d3dTexture->sharedInfo();
    // Built now so that its destructor deletes the framebuffer on a failure.
    auto result = std::make_shared<RenderTexture_OGL>(shared_from_this(), *this, colour, GlResource{framebuffer, true},
                                                      size, info, std::move(interop));
    // The attachment call below acts on the bound framebuffer, so this bind must come first.
    context.bindFramebuffer(framebuffer);
    gl::glFramebufferTexture2D(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, target, name, 0);
    // Only plain textures are checked: WGL_NV_DX_interop lets GL use a registered texture only
    // while it is locked.
    if (!shared) {
      const gl::GLenum status = gl::glCheckFramebufferStatus(gl::FRAMEBUFFER);
      if (status != gl::FRAMEBUFFER_COMPLETE) {
        (ThrowStream("Incomplete framebuffer: ") << framebuffer << ", " << status).raise();
      }
    }
    return result;
  });
}

std::shared_ptr<IEntity> Backend_OGL::createEntity() {
  return std::make_shared<GlEntity>(shared_from_this(), *this, programs_);
}

std::shared_ptr<IMesh> Backend_OGL::createMesh(std::vector<Vertex>&& vertices, std::vector<uint32_t>&& indices) {
  return std::make_shared<Mesh_OGL>(shared_from_this(), *this, vertices, indices);
}

// Null when either side is not positive, so a 0 x 720 window has no back buffer. The base
// getWindowSize gives 0 x 0, hence null unless a platform class overrides it.
std::shared_ptr<IRenderTarget> Backend_OGL::getBackbuffer() {
  const glm::ivec2 size = getWindowSize();
  if (size.x <= 0 || size.y <= 0) return nullptr;
  return std::make_shared<GlBackbuffer>(shared_from_this(), *this);
}

glm::ivec2 Backend_OGL::getWindowSize() { return glm::ivec2(0, 0); }

// Both variants of a kind are built and cached together; the rectangle variant is entry 1 and any
// other value picks entry 0. If the build throws, nothing is cached and the next call tries again.
const GlProgram& Backend_OGL::program(Shader kind, int variant) {
  auto found = programs_->find(kind);
  if (found == programs_->end()) {
    auto built = onContext([&](GlContext&) { return BuildPrograms(kind); });
    found = programs_->emplace(kind, built).first;
  }
  return found->second[variant == kProgramVariantRectangle ? 1 : 0];
}

}  // namespace Quor

/*
 * Owns or borrows a GL texture and fills it from an image. An upload flips the rows, creates the
 * GL texture if there is none, and sends each layer as level 0 of a 2D texture or of one cube
 * face. Wherever a name is deleted, the tracked bindings are corrected as well, so that a later
 * texture given the same name is not taken for bound.
 */
#include "render/gl/Texture_OGL.h"

#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"
#include "render/gl/Backend_OGL.h"
#include "render/gl/GlLoader.h"
#include "render/gl/TextureRef_OGL.h"
#include "render/image/Image.h"

namespace Quor {

gl::GLuint GlResource::get() const {
  if (!name) ThrowStream("null id").raise();
  return *name;
}

Texture_OGL::Texture_OGL(std::shared_ptr<IRenderingBackend> backend, Backend_OGL& ogl, GlResource name, int32_t type,
                         glm::ivec2 size)
    : Texture(std::move(backend)), Base_OGL(ogl), name_(std::move(name)), type_(type) {
  setSize(size);
}

Texture_OGL::~Texture_OGL() {
  // A borrowed name belongs to its host and must outlive this object.
  if (!name_.name || !name_.owned) return;
  try {
    const gl::GLuint name = *name_.name;
    ogl().onContext([&](GlContext& context) {
      gl::glDeleteTextures(1, &name);
      for (int32_t type = 0; type < kTextureTypeCount; ++type) {
        if (context.tracked().textures[type] == name) context.noteTextureBound(type, 0);
      }
    });
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to delete GL texture: ") << CurrentExceptionText();
  }
}

std::unique_ptr<TextureRef> Texture_OGL::makeRef() {
  Quor_GLTexture info;
  info.graphicsAPI = 1;
  // 0 is GL's name for no texture, which is what a texture without an upload or a borrowed name
  // reports.
  info.textureId = name_.name ? *name_.name : 0;
  ogl().fillGlTextureInfo(info);
  return std::make_unique<TextureRef_OGL>(this, info);
}

void Texture_OGL::upload(Image& image, bool releaseAfter, bool recreate) {
  Image copy;
  Image* source = &image;
  // The flip below works in place. An image the caller keeps is copied first; one that is to be
  // released anyway is flipped itself.
  if (!releaseAfter) {
    copy = image;
    source = &copy;
  }
  // GL takes the first row of the data as the bottom one.
  source->flipVertically();
  const ImageSize size = source->size();
  const size_t layers = source->layerCount();

  ogl().onContext([&](GlContext& context) {
    if (name_.name && recreate) {
      // A borrowed texture is just let go here; either way the empty name makes the next step
      // create an owned one.
      if (name_.owned) {
        const gl::GLuint name = *name_.name;
        gl::glDeleteTextures(1, &name);
        if (context.tracked().textures[type_] == name) context.noteTextureBound(type_, 0);
      }
      name_ = GlResource{};
    }
    if (!name_.name) {
      // The layer count chooses the type: 1 is 2D, 6 is a cube, and others fail before a GL name
      // is made. An existing texture keeps its type.
      if (layers == 1) {
        type_ = kTextureType2D;
      } else if (layers == 6) {
        type_ = kTextureTypeCube;
      } else {
        (ThrowStream("Invalid number of layers for a texture ") << layers).raise();
      }
      gl::GLuint name = 0;
      gl::glGenTextures(1, &name);
      name_ = GlResource{name, true};
      context.bindTexture(type_, name);
      const gl::GLenum target = TextureTarget(type_);
      gl::glTexParameteri(target, TextureParameter(kParamMagFilter), ParameterValue(kValueLinear));
      // GL's default minifying filter needs mipmaps, and just level 0 is uploaded; without this
      // the texture would be incomplete and could not be sampled.
      gl::glTexParameteri(target, TextureParameter(kParamMinFilter), ParameterValue(kValueLinear));
      if (type_ == kTextureTypeCube) {
        // Clamping in all three directions keeps filtering at a face's border from wrapping round
        // to its opposite edge.
        for (int32_t wrap : {kParamWrapS, kParamWrapT, kParamWrapR}) {
          gl::glTexParameteri(target, TextureParameter(wrap), ParameterValue(kValueClampToEdge));
        }
      }
    } else {
      context.bindTexture(type_, *name_.name);
    }

    // Rows are read without padding. An RGB8 row of 5 pixels has 15 bytes, but GL's default
    // alignment of 4 would step 16 and skew the image.
    gl::glPixelStorei(gl::UNPACK_ALIGNMENT, 1);
    const auto width = static_cast<gl::GLsizei>(size.width);
    const auto height = static_cast<gl::GLsizei>(size.height);
    for (size_t layer = 0; layer < layers; ++layer) {
      const gl::GLenum face = type_ == kTextureTypeCube ? CubeFaceTarget(static_cast<int32_t>(layer)) : TextureTarget(type_);
      const uint8_t* pixels = source->layer(layer);
      switch (source->format()) {
        case ImageFormat::DXT1:
          gl::glCompressedTexImage2D(face, 0, gl::COMPRESSED_RGB_S3TC_DXT1_EXT, width, height, 0,
                                     static_cast<gl::GLsizei>(source->layerBytes()), pixels);
          break;
        case ImageFormat::R8: gl::glTexImage2D(face, 0, gl::RED, width, height, 0, gl::RED, gl::UNSIGNED_BYTE, pixels); break;
        case ImageFormat::RGBA8:
        case ImageFormat::BGRA8:
          gl::glTexImage2D(face, 0, gl::RGBA, width, height, 0, gl::RGBA, gl::UNSIGNED_BYTE, pixels);
          break;
        case ImageFormat::RGB8:
        case ImageFormat::BGR8:
          gl::glTexImage2D(face, 0, gl::RGB, width, height, 0, gl::RGB, gl::UNSIGNED_BYTE, pixels);
          break;
      }
    }
  });
  // Reached only if the callback did not throw, so a failed upload leaves the old size and does
  // not release the caller's image.
  setSize(glm::ivec2(static_cast<int>(size.width), static_cast<int>(size.height)));
  if (releaseAfter) image.release();
}

}  // namespace Quor

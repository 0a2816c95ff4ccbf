#include "InteropObject.h"

#include <GL/wglext.h>

#include "GlFunctions.h"
#include "PixelStore.h"
#include "WglError.h"

namespace QuorGl {

namespace {

// The GL transfer format of the Direct3D formats that can be registered:
// the bytes of a texel are the same on both sides.
bool TransferFormat(DXGI_FORMAT format, GLenum& gl) noexcept {
  switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB: gl = GL_RGBA; return true;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: gl = GL_BGRA; return true;
    default: return false;
  }
}

GLenum BindingQuery(GLenum target) noexcept {
  return target == GL_TEXTURE_RECTANGLE ? GL_TEXTURE_BINDING_RECTANGLE : GL_TEXTURE_BINDING_2D;
}

// Gives `name` storage of the texture's size on `target`, leaving the
// application's binding of that target as it was. False when the name is
// not (or cannot become) a texture of that target.
bool DefineStorage(GLuint name, GLenum target, UINT width, UINT height) noexcept {
  GLint previous = 0;
  glGetIntegerv(BindingQuery(target), &previous);
  glBindTexture(target, name);
  GLint bound = 0;
  glGetIntegerv(BindingQuery(target), &bound);
  bool ok = static_cast<GLuint>(bound) == name;
  if (ok) {
    PixelStore plain(PixelStore::Direction::Unpack, 0);
    glTexImage2D(target, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    GLint storedWidth = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &storedWidth);
    ok = storedWidth == static_cast<GLint>(width);
  }
  glBindTexture(target, static_cast<GLuint>(previous));
  return ok;
}

}  // namespace

InteropObject::InteropObject(ID3D11Device* device, ID3D11Texture2D* texture, GLuint name, GLenum target,
                             GLenum access, std::shared_ptr<GlContext> context)
    : texture_(texture), name_(name), access_(access), context_(std::move(context)) {
  D3D11_TEXTURE2D_DESC desc{};
  texture_->GetDesc(&desc);
  if (!TransferFormat(desc.Format, format_) || desc.ArraySize != 1 || desc.SampleDesc.Count != 1 ||
      desc.Width == 0 || desc.Height == 0)
    Fail(ERROR_INVALID_DATA);
  if (name_ == 0 || !DefineStorage(name_, target, desc.Width, desc.Height)) Fail(ERROR_INVALID_DATA);
  width_ = desc.Width;
  height_ = desc.Height;

  D3D11_TEXTURE2D_DESC staging = desc;
  staging.Usage = D3D11_USAGE_STAGING;
  staging.BindFlags = 0;
  staging.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  staging.MiscFlags = 0;
  if (FAILED(device->CreateTexture2D(&staging, nullptr, &staging_)) || !staging_) Fail(ERROR_OPEN_FAILED);
  device->GetImmediateContext(&immediate_);
  if (!immediate_) {
    staging_->Release();
    Fail(ERROR_OPEN_FAILED);
  }
  texture_->AddRef();
}

InteropObject::~InteropObject() {
  immediate_->Release();
  staging_->Release();
  texture_->Release();
}

bool InteropObject::lock() noexcept {
  if (access_ != WGL_ACCESS_WRITE_DISCARD_NV && !upload()) return false;
  locked_ = true;
  return true;
}

bool InteropObject::unlock() noexcept {
  locked_ = false;
  return access_ == WGL_ACCESS_READ_ONLY_NV || writeBack();
}

bool InteropObject::upload() noexcept {
  immediate_->CopyResource(staging_, texture_);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (FAILED(immediate_->Map(staging_, 0, D3D11_MAP_READ, 0, &mapped)) || !mapped.pData) return false;
  const bool fits = mapped.RowPitch % 4 == 0 && mapped.RowPitch >= width_ * 4;
  if (fits) {
    PixelStore rows(PixelStore::Direction::Unpack, static_cast<GLint>(mapped.RowPitch / 4));
    // Row 0 of the Direct3D texture is row 0 of the GL texture, as when both
    // share one memory.
    Gl().textureSubImage2D(name_, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), format_,
                           GL_UNSIGNED_BYTE, mapped.pData);
  }
  immediate_->Unmap(staging_, 0);
  return fits;
}

bool InteropObject::writeBack() noexcept {
  try {
    // Kept from one unlock to the next: an eye's rows are megabytes.
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    {
      PixelStore rows(PixelStore::Direction::Pack, 0);
      Gl().getTextureImage(name_, 0, format_, GL_UNSIGNED_BYTE, static_cast<GLsizei>(pixels_.size()),
                           pixels_.data());
    }
    immediate_->UpdateSubresource(texture_, 0, nullptr, pixels_.data(), width_ * 4, 0);
    // Other devices and processes see a shared texture's new pixels only
    // after the flush.
    immediate_->Flush();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace QuorGl

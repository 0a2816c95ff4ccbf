// A Direct3D 11 texture registered as a GL texture name. Locking brings the
// Direct3D pixels into the GL texture, unlocking takes the GL pixels back;
// both go through the Direct3D device's public interface only (a staging
// copy to read, UpdateSubresource and Flush to write), so the Direct3D
// layer's rules for shared textures hold.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <d3d11.h>

#include <memory>
#include <vector>

#include "GlContext.h"

namespace QuorGl {

class InteropObject {
 public:
  // Fails with a Win32 code. The GL texture `name` of the current `context`
  // gets storage of the Direct3D texture's size.
  InteropObject(ID3D11Device* device, ID3D11Texture2D* texture, GLuint name, GLenum target, GLenum access,
                std::shared_ptr<GlContext> context);
  ~InteropObject();
  InteropObject(const InteropObject&) = delete;
  InteropObject& operator=(const InteropObject&) = delete;

  const GlContext* context() const noexcept { return context_.get(); }
  bool locked() const noexcept { return locked_; }

  // The calling thread has the object's context current. They return false
  // when a Direct3D step failed; the object is then unlocked.
  bool lock() noexcept;
  bool unlock() noexcept;

 private:
  bool upload() noexcept;
  bool writeBack() noexcept;

  ID3D11Texture2D* texture_;
  ID3D11Texture2D* staging_ = nullptr;
  ID3D11DeviceContext* immediate_ = nullptr;
  GLuint name_;
  GLenum access_;
  GLenum format_ = GL_RGBA;
  UINT width_ = 0;
  UINT height_ = 0;
  std::shared_ptr<GlContext> context_;
  bool locked_ = false;
  std::vector<unsigned char> pixels_;
};

}  // namespace QuorGl

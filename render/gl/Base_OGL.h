// What an OpenGL resource holds of its backend: the backend itself, kept
// alive by the resource's IBase reference.
#pragma once

namespace Quor {

class Backend_OGL;

class Base_OGL {
 public:
  explicit Base_OGL(Backend_OGL& backend) : ogl_(&backend) {}
  Backend_OGL& ogl() const noexcept { return *ogl_; }

 protected:
  ~Base_OGL() = default;

 private:
  Backend_OGL* ogl_;
};

}  // namespace Quor

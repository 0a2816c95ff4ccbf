// A GLSL 1.30 program drawn into a framebuffer object and read back: the
// contexts are real OpenGL.
#include <gtest/gtest.h>

#include <string>

#include "Opengl32TestSupport.h"

namespace {

using QuorTest::Proc;

// Compiles one stage in the current context. A compile error is recorded with the driver's log but
// does not stop the test: the shader name is returned all the same, and the link check in the
// caller ends the test.
GLuint Compile(GLenum stage, const char* source) {
  auto create = Proc<PFNGLCREATESHADERPROC>("glCreateShader");
  auto setSource = Proc<PFNGLSHADERSOURCEPROC>("glShaderSource");
  auto compile = Proc<PFNGLCOMPILESHADERPROC>("glCompileShader");
  auto query = Proc<PFNGLGETSHADERIVPROC>("glGetShaderiv");
  auto log = Proc<PFNGLGETSHADERINFOLOGPROC>("glGetShaderInfoLog");
  GLuint shader = create(stage);
  // A null length array tells GL that the source ends at its terminating zero.
  setSource(shader, 1, &source, nullptr);
  compile(shader);
  GLint ok = 0;
  query(shader, GL_COMPILE_STATUS, &ok);
  char text[512] = {};
  log(shader, sizeof text, nullptr, text);
  EXPECT_EQ(ok, GL_TRUE) << text;
  return shader;
}

TEST(Opengl32Draw, ATriangleDrawnIntoAFramebufferIsReadBack) {
  QuorTest::CurrentContext context;
  constexpr int kSize = 8;
  const GLuint target = QuorTest::MakeTexture(kSize, kSize);
  // The blue background is what pixels outside the triangle must still show at the end.
  QuorTest::ClearTexture(target, 0, 0, 1, 1);

  // The lower-left half of clip space, below the diagonal, in red.
  const GLuint vertex = Compile(GL_VERTEX_SHADER,
                                "#version 130\nin vec2 pos;\nvoid main() { gl_Position = vec4(pos, 0.0, 1.0); }\n");
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER,
                                  "#version 130\nout vec4 color;\nvoid main() { color = vec4(1.0, 0.0, 0.0, 1.0); }\n");
  auto program = Proc<PFNGLCREATEPROGRAMPROC>("glCreateProgram")();
  Proc<PFNGLATTACHSHADERPROC>("glAttachShader")(program, vertex);
  Proc<PFNGLATTACHSHADERPROC>("glAttachShader")(program, fragment);
  // Both bindings take effect only at the next link, so they must come before glLinkProgram.
  // Attribute 0 is the index used for the vertex pointer below, and colour number 0 goes to the
  // framebuffer's first attachment.
  Proc<PFNGLBINDATTRIBLOCATIONPROC>("glBindAttribLocation")(program, 0, "pos");
  Proc<PFNGLBINDFRAGDATALOCATIONPROC>("glBindFragDataLocation")(program, 0, "color");
  Proc<PFNGLLINKPROGRAMPROC>("glLinkProgram")(program);
  GLint linked = 0;
  Proc<PFNGLGETPROGRAMIVPROC>("glGetProgramiv")(program, GL_LINK_STATUS, &linked);
  ASSERT_EQ(linked, GL_TRUE);

  // Three x, y pairs: the lower left, lower right and upper left corners of clip space.
  const float corners[] = {-1, -1, 1, -1, -1, 1};
  const GLuint indices[] = {0, 1, 2};
  GLuint array = 0, buffers[2] = {};
  Proc<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays")(1, &array);
  // The vertex array has to be bound before the calls below, because it records the index buffer
  // binding and the attribute setup that the draw uses.
  Proc<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray")(array);
  Proc<PFNGLGENBUFFERSPROC>("glGenBuffers")(2, buffers);
  auto bindBuffer = Proc<PFNGLBINDBUFFERPROC>("glBindBuffer");
  auto bufferData = Proc<PFNGLBUFFERDATAPROC>("glBufferData");
  bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  bufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
  // Two floats of 4 bytes give the stride of 8. The null pointer means offset 0 in the buffer
  // bound to GL_ARRAY_BUFFER at this moment.
  Proc<PFNGLVERTEXATTRIBPOINTERPROC>("glVertexAttribPointer")(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  Proc<PFNGLENABLEVERTEXATTRIBARRAYPROC>("glEnableVertexAttribArray")(0);

  GLuint framebuffer = 0;
  Proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &framebuffer);
  Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, framebuffer);
  Proc<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D")(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                GL_TEXTURE_2D, target, 0);
  // The context starts with the window's 64 x 32 viewport. Left so, the triangle would be
  // stretched over that area and cover all of the 8 x 8 target: its far corner pixel gives 7.5/64
  // + 7.5/32 = 0.35, well below the diagonal at 1.
  glViewport(0, 0, kSize, kSize);
  Proc<PFNGLUSEPROGRAMPROC>("glUseProgram")(program);
  // With an index buffer bound, the null pointer is offset 0 into that buffer.
  glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
  // GL keeps an error until it is asked for, so this one check also covers the setup calls above.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const auto texels = QuorTest::ReadTexture(target, kSize, kSize);
  constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Pixel centres strictly below the diagonal x + y = size are covered.
      const bool covered = (x + 0.5) + (y + 0.5) < kSize;
      // Centres exactly on the edge, such as pixel (3, 4) with 3.5 + 4.5 = 8, are left to the
      // rasteriser's tie rule and not checked. Halves are exact in floating point, so the equality
      // is reliable. Of the 64 pixels 8 are skipped, 28 must be red and 28 blue.
      if ((x + 0.5) + (y + 0.5) == kSize) continue;
      EXPECT_EQ(texels[y * kSize + x], covered ? kRed : kBlue) << x << "," << y;
    }
}

}  // namespace

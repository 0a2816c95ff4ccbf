// What the OpenGL backend decides without a context: the version and
// extension strings, the enumeration tables, the program variants, the fence
// results, the viewport flip and the debug severities.
#include <gtest/gtest.h>

#include "render/core/Shader.h"
#include "render/gl/Fence_OGL.h"
#include "render/gl/GlDebugOutput.h"
#include "render/gl/GlProgram.h"
#include "render/gl/GlRenderPass.h"
#include "render/gl/GlTables.h"
#include "tests/gl/GlTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using QuorTest::ThrownText;
namespace gl = Quor::gl;

TEST(GlVersion, ParsesTheMajorAndMinorNumbersOrNamesWhatIsMissing) {
  // An empty failure means the text must parse; otherwise major and minor are placeholders that
  // are not compared.
  struct Case {
    const char* text;
    int major;
    int minor;
    const char* failure;
  };
  // Two periods are required, but the second may come much later: in "3.3 (Core Profile) Mesa
  // 24.2.8" it is the one after 24, and the minor number is still 3. "4.6" has one period and is
  // refused.
  const Case cases[] = {
      {"4.6.0 NVIDIA 537.13", 4, 6, ""},
      {"3.3 (Core Profile) Mesa 24.2.8", 3, 3, ""},
      {"4.5 (Compatibility Profile) Mesa 24.2.8-1", 4, 5, ""},
      {"2.1.2", 2, 1, ""},
      {"4.6", 0, 0, "no second period"},
      {"46", 0, 0, "no first period"},
      {"", 0, 0, "no first period"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Quor::GlVersion version;
    EXPECT_EQ(ThrownText([&] { version = Quor::ParseGlVersion(c.text); }), c.failure);
    // When parsing throws, the assignment to version never happens, so its numbers are compared
    // for the successful cases only.
    if (*c.failure == '\0') {
      EXPECT_EQ(version.major, c.major);
      EXPECT_EQ(version.minor, c.minor);
    }
  }
}

TEST(GlExtensions, OnlyWholeWordsCount) {
  const std::string list = "WGL_ARB_pixel_format WGL_NV_DX_interop2 WGL_EXT_swap_control";
  EXPECT_TRUE(Quor::HasExtension(list, "WGL_NV_DX_interop2"));
  EXPECT_TRUE(Quor::HasExtension(list, "WGL_ARB_pixel_format"));
  EXPECT_TRUE(Quor::HasExtension(list, "WGL_EXT_swap_control"));
  // This name is the start of a listed word, so a plain substring search would wrongly find it.
  EXPECT_FALSE(Quor::HasExtension(list, "WGL_NV_DX_interop"));
  EXPECT_FALSE(Quor::HasExtension("WGL_NV_DX_interop", "WGL_NV_DX_interop2"));
  EXPECT_FALSE(Quor::HasExtension("", "GL_KHR_debug"));
  // An empty name is not an extension, although a substring search finds an empty string in any
  // list.
  EXPECT_FALSE(Quor::HasExtension(list, ""));
}

// The valid lookups include the last index of some tables, and the failing ones go just past an
// end or below zero: TextureTarget accepts 2 and refuses 3, CubeFaceTarget accepts 5 and refuses
// 6. The texts are compared whole, so a change of wording in a table's error breaks this test.
TEST(GlTables, IndicesOutsideATableNameTheTableAndTheIndex) {
  EXPECT_EQ(Quor::TextureTarget(2), gl::TEXTURE_RECTANGLE);
  EXPECT_EQ(Quor::CubeFaceTarget(5), gl::TEXTURE_CUBE_MAP_POSITIVE_X + 5);
  EXPECT_EQ(Quor::TextureBindingQuery(1), gl::TEXTURE_BINDING_CUBE_MAP);
  EXPECT_EQ(Quor::StringName(1), gl::VERSION);
  EXPECT_EQ(ThrownText([] { Quor::TextureTarget(3); }), "unknown texture type 3");
  EXPECT_EQ(ThrownText([] { Quor::CubeFaceTarget(6); }), "unknown type 6");
  EXPECT_EQ(ThrownText([] { Quor::TextureBindingQuery(-1); }), "unknown param type type -1");
  EXPECT_EQ(ThrownText([] { Quor::TextureParameter(5); }), "unknown texture type 5");
  EXPECT_EQ(ThrownText([] { Quor::ParameterValue(3); }), "unknown texture type 3");
  EXPECT_EQ(ThrownText([] { Quor::Capability(1); }), "unknown enable key 1");
  EXPECT_EQ(ThrownText([] { Quor::StringName(2); }), "unknown string key 2");
  EXPECT_EQ(Quor::GlErrorName(0x0502), "GL_INVALID_OPERATION");
  EXPECT_EQ(Quor::GlErrorName(0x0506), "GL_INVALID_FRAMEBUFFER_OPERATION");
  // A code without a name comes back as its decimal number: 0x0503 is 5 * 256 + 3 = 1283.
  EXPECT_EQ(Quor::GlErrorName(0x0503), "1283");
}

// The second argument of ShaderStageSource picks the variant (0 plain, 1 rectangle) and the third
// the stage (false vertex, true fragment). Rectangle textures are addressed in texels instead of 0
// to 1, which is why the vertex stage of that variant multiplies by uTexSize.
TEST(GlPrograms, TheRectangleVariantScalesCoordinatesAndSamplesARectangle) {
  for (Quor::Shader kind : {Quor::Shader::PureTexture, Quor::Shader::ChromaticAberration, Quor::Shader::Chaperone}) {
    SCOPED_TRACE(Quor::ToString(kind));
    const std::string plainVertex = Quor::ShaderStageSource(kind, 0, false);
    const std::string rectVertex = Quor::ShaderStageSource(kind, 1, false);
    EXPECT_EQ(plainVertex.find("TEXRECT"), std::string::npos);
    EXPECT_EQ(plainVertex.find("uTexSize"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // source to begin with the uniform's declaration.
    EXPECT_EQ(rectVertex.rfind("uniform vec2 uTexSize;\n", 0), 0u);
    EXPECT_NE(rectVertex.find("1.0 - texR.y) * uTexSize;"), std::string::npos);
    EXPECT_NE(Quor::ShaderStageSource(kind, 1, true).find("uniform sampler2DRect tex;"), std::string::npos);
    EXPECT_NE(Quor::ShaderStageSource(kind, 0, true).find("uniform sampler2D tex;"), std::string::npos);
  }
  // Text coordinates are never scaled; the skybox samples a cube map in both.
  EXPECT_EQ(Quor::ShaderStageSource(Quor::Shader::Text, 1, false).find("* uTexSize"), std::string::npos);
  EXPECT_NE(Quor::ShaderStageSource(Quor::Shader::Skybox, 1, true).find("samplerCube"), std::string::npos);
  // A value without a shader of its own must throw, with the number shown in the text, instead of
  // returning empty source.
  EXPECT_EQ(ThrownText([] { Quor::ShaderStageSource(static_cast<Quor::Shader>(6), 0, false); }),
            "Unknown shader: Quor::Shader(6)");
}

// The index in the text is the result's distance from ALREADY_SIGNALED, the lowest of four
// consecutive GL values: TIMEOUT_EXPIRED is 1 and SYNC_WAIT_FAILED is 3. Zero lies outside that
// range and gets the other message. A timeout throws too, so it does not pass for a finished wait.
TEST(GlFence, WaitResultsEndTheWaitOrNameTheirIndex) {
  EXPECT_EQ(ThrownText([] { Quor::Fence_OGL::CheckWaitResult(gl::ALREADY_SIGNALED); }), "");
  EXPECT_EQ(ThrownText([] { Quor::Fence_OGL::CheckWaitResult(gl::CONDITION_SATISFIED); }), "");
  EXPECT_EQ(ThrownText([] { Quor::Fence_OGL::CheckWaitResult(gl::TIMEOUT_EXPIRED); }), "Invalid fence result 1");
  EXPECT_EQ(ThrownText([] { Quor::Fence_OGL::CheckWaitResult(gl::SYNC_WAIT_FAILED); }), "Invalid fence result 3");
  EXPECT_EQ(ThrownText([] { Quor::Fence_OGL::CheckWaitResult(0); }), "Unknown result from glClientWaitSync: 0");
}

TEST(GlPass, CameraViewportsBecomeGlViewportsOfTheTargetsRowOrder) {
  // left, top, right, bottom in a 1600-high target
  EXPECT_EQ(Quor::GlRenderPass::FlipViewport(glm::ivec4(0, 0, 1440, 1600), 1600), glm::ivec4(0, 0, 1440, 1600));
  // GL counts rows from the bottom, so y becomes the height minus the camera's bottom edge: 1600 -
  // 220 = 1380. The last two values change from edges to sizes: 110 - 10 = 100 and 220 - 20 = 200.
  EXPECT_EQ(Quor::GlRenderPass::FlipViewport(glm::ivec4(10, 20, 110, 220), 1600), glm::ivec4(10, 1380, 100, 200));
  // A target with Direct3D's rows counts them from the top already.
  EXPECT_EQ(Quor::GlRenderPass::TopDownViewport(glm::ivec4(10, 20, 110, 220)), glm::ivec4(10, 20, 100, 200));
}

// LOW and NOTIFICATION share the Debug level. A severity outside the four is still given a level,
// Error, and is also logged in decimal: 0x1234 is 4660.
TEST(GlDebugOutput, SeveritiesMapToLevelsAndUnknownOnesAreErrors) {
  EXPECT_EQ(Quor::DebugSeverityLevel(gl::DEBUG_SEVERITY_HIGH), Quor::LogLevel::Error);
  EXPECT_EQ(Quor::DebugSeverityLevel(gl::DEBUG_SEVERITY_MEDIUM), Quor::LogLevel::Warning);
  EXPECT_EQ(Quor::DebugSeverityLevel(gl::DEBUG_SEVERITY_LOW), Quor::LogLevel::Debug);
  EXPECT_EQ(Quor::DebugSeverityLevel(gl::DEBUG_SEVERITY_NOTIFICATION), Quor::LogLevel::Debug);
  QuorTest::LogCapture::instance().collect();
  EXPECT_EQ(Quor::DebugSeverityLevel(0x1234), Quor::LogLevel::Error);
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Uknown gl severity level: 4660", 'E'), 1);
}

TEST(GlDebugOutput, WithoutKhrDebugNothingIsInstalled) {
  // The list is judged before any GL call: no context is needed.
  QuorTest::LogCapture::instance().collect();
  // The list holds GL_KHR_debug only as the beginning of a longer word, so this also checks that
  // support is judged by whole words.
  Quor::EnableGlDebugOutput("GL_ARB_debug_output GL_KHR_debug_x", nullptr);
  EXPECT_EQ(QuorTest::LogCapture::instance().count(
                "Not enabling GL debug output because GL_KHR_debug is not supported", 'D'),
            1);
}

}  // namespace

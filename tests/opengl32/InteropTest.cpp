// WGL_NV_DX_interop2 over the Direct3D 11 stand-in: locking brings the
// Direct3D pixels into the GL texture, unlocking takes GL's back, and the
// rules of the extension's failures.
#include <gtest/gtest.h>

#include <d3d11.h>

#include <chrono>
#include <functional>
#include <string>

#include "Opengl32TestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/D3D11TestDevice.h"

namespace {

using QuorTest::Pixels;

// The sides differ, so code that swaps width and height cannot pass.
constexpr int kWidth = 4, kHeight = 3;
// In RGBA byte order this is 00 FF 00 FF, opaque green read as a little-endian integer.
constexpr uint32_t kGreen = 0xFF00FF00u;

// Every pixel different, so rows and channels cannot swap unseen.
Pixels Pattern() {
  Pixels pixels;
  // Blue depends on the row and green on the column, while red is fixed at 200 and alpha at 255.
  // For x = 1, y = 2 that is blue 90, green 55 and red 200, or 0xFF5A37C8. The largest values are
  // 90 and 155, so no channel spills into the next; larger dimensions would have to keep each
  // below 256.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels.push_back(0xFF000000u | (y * 40 + 10) << 16 | (x * 50 + 5) << 8 | 200);
  return pixels;
}

Pixels Filled(uint32_t value) { return Pixels(kWidth * kHeight, value); }

// Another process, as the compositor is: opens the shared texture by its
// handle and tells how many of its pixels are green.
QUOR_TEST_CHILD(CountGreen) {
  // Each stage that fails returns a number of its own, 2 for the device and 3 for the shared
  // texture, so the parent's check for 0 also tells what went wrong.
  QuorTest::D3D11TestDevice device;
  if (!device.ok()) return 2;
  // The handle arrives as decimal text, the form in which the parent passes it with
  // std::to_string.
  auto texture = device.openShared(std::stoull(args.at(0)));
  if (!texture) return 3;
  size_t green = 0;
  for (uint32_t pixel : device.read(texture.get())) green += pixel == kGreen;
  QuorTest::ChildSay(std::to_string(green));
  return 0;
}

// The order of the members matters. The context is constructed first because the function pointers
// in wgl are looked up during construction and would be null without a current context.
// Destruction runs backwards, so the texture reference goes before its Direct3D device, and the GL
// context goes last.
struct Opengl32Interop : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(d3d.ok()) << d3d.error();
    // A missing function ends the set-up here, before a null pointer could be called.
    ASSERT_TRUE(wgl.open && wgl.close && wgl.registerObject && wgl.unregisterObject && wgl.lock && wgl.unlock);
    QuorTest::TextureOptions shared;
    // The shared flag is what lets a second device or process open this texture by its handle.
    shared.misc = D3D11_RESOURCE_MISC_SHARED;
    const Pixels pattern = Pattern();
    texture = d3d.texture(kWidth, kHeight, pattern.data(), shared);
    device = wgl.open(d3d.device.get());
    ASSERT_NE(device, nullptr) << GetLastError();
    // The size differs from the 4 x 3 Direct3D texture, so a test can see that registering changes
    // the name's storage.
    name = QuorTest::MakeTexture(1, 1);
  }
  void TearDown() override {
    // The device is null when the set-up stopped early, and also when a test has closed it itself.
    // gtest runs TearDown in both cases.
    if (device) {
      EXPECT_TRUE(wgl.close(device)) << GetLastError();
    }
  }
  HANDLE Register(GLenum access) { return wgl.registerObject(device, texture.get(), name, GL_TEXTURE_2D, access); }

  QuorTest::CurrentContext context;
  QuorTest::Interop wgl;
  QuorTest::D3D11TestDevice d3d;
  Quor::ComPtr<ID3D11Texture2D> texture;
  HANDLE device = nullptr;
  GLuint name = 0;
};

// Follows the pixels through one whole cycle: the pattern comes in at the lock, GL paints over it,
// and the unlock carries the result to the Direct3D texture, where this device, a second device
// and another process must all find it.
TEST_F(Opengl32Interop, DrawingBetweenLockAndUnlockReachesTheSharedTexture) {
  HANDLE object = Register(WGL_ACCESS_READ_WRITE_NV);
  ASSERT_NE(object, nullptr) << GetLastError();
  ASSERT_TRUE(wgl.lock(device, 1, &object)) << GetLastError();
  // Row 0 of the Direct3D texture is GL's row 0, as in one shared memory.
  EXPECT_EQ(QuorTest::ReadTexture(name, kWidth, kHeight), Pattern());

  QuorTest::ClearTexture(name, 0, 1, 0, 1);
  EXPECT_EQ(d3d.read(texture.get()), Pattern()) << "not written back before the unlock";
  ASSERT_TRUE(wgl.unlock(device, 1, &object)) << GetLastError();
  EXPECT_EQ(d3d.read(texture.get()), Filled(kGreen));

  // Another device sees it through the shared handle.
  QuorTest::D3D11TestDevice other;
  ASSERT_TRUE(other.ok());
  auto opened = other.openShared(d3d.sharedHandle(texture.get()));
  ASSERT_TRUE(opened);
  EXPECT_EQ(other.read(opened.get()), Filled(kGreen));
  // And another process.
  QuorTest::ChildProcess child("CountGreen", {std::to_string(d3d.sharedHandle(texture.get()))});
  // All 4 x 3 pixels must be green, so the child's line is "12". Both waits are bounded, so a
  // child that hangs fails the test instead of stopping the run.
  EXPECT_EQ(child.readLine(std::chrono::seconds(10)), std::to_string(kWidth * kHeight));
  EXPECT_EQ(child.wait(std::chrono::seconds(10)), 0);
  EXPECT_TRUE(wgl.unregisterObject(device, object)) << GetLastError();
}

// Each copy is made visible by giving the two sides different contents before it: pattern against
// zeros before the lock, and green against the earlier Direct3D pixels before the unlock.
TEST_F(Opengl32Interop, ReadOnlySkipsTheWriteBackAndWriteDiscardTheUpload) {
  struct Case {
    GLenum access;
    bool uploads;
    bool writesBack;
  };
  const Case cases[] = {
      {WGL_ACCESS_READ_ONLY_NV, true, false},
      {WGL_ACCESS_WRITE_DISCARD_NV, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.access);
    const Pixels pattern = Pattern();
    // Puts the pattern back on the Direct3D side, so that no case depends on what the one before
    // it left. The row pitch is 4 pixels of 4 bytes, 16 bytes.
    d3d.context->UpdateSubresource(texture.get(), 0, nullptr, pattern.data(), kWidth * 4, 0);
    HANDLE object = Register(c.access);
    ASSERT_NE(object, nullptr) << GetLastError();
    // Zeros mark the GL side: after the lock they are still there if nothing was uploaded and
    // replaced by the pattern if it was. The clear follows the registration because registering
    // gives the name storage of the Direct3D texture's size.
    QuorTest::ClearTexture(name, 0, 0, 0, 0);
    ASSERT_TRUE(wgl.lock(device, 1, &object));
    EXPECT_EQ(QuorTest::ReadTexture(name, kWidth, kHeight), c.uploads ? pattern : Filled(0));
    QuorTest::ClearTexture(name, 0, 1, 0, 1);
    ASSERT_TRUE(wgl.unlock(device, 1, &object));
    // Without a write-back the green stays in GL only, and Direct3D still holds the pattern.
    EXPECT_EQ(d3d.read(texture.get()), c.writesBack ? Filled(kGreen) : pattern);
    EXPECT_TRUE(wgl.unregisterObject(device, object));
  }
}

TEST_F(Opengl32Interop, RegisteringLeavesTheApplicationsBindingsAlone) {
  // A texture other than the registered one, so a binding left on the registered name would be
  // noticed.
  const GLuint bound = QuorTest::MakeTexture(2, 2);
  glBindTexture(GL_TEXTURE_2D, bound);
  // Both values differ from GL's defaults of 4 and 0, so resetting them to the defaults also fails
  // the test. A row length of 7 would also make an upload of 4-pixel rows step too far, if it were
  // left in force during the copy.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
  HANDLE object = Register(WGL_ACCESS_READ_WRITE_NV);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(wgl.lock(device, 1, &object));
  ASSERT_TRUE(wgl.unlock(device, 1, &object));
  GLint binding = 0, alignment = 0, rowLength = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  EXPECT_EQ(binding, static_cast<GLint>(bound));
  EXPECT_EQ(alignment, 1);
  EXPECT_EQ(rowLength, 7);
  // The registered name took the Direct3D texture's size.
  glBindTexture(GL_TEXTURE_2D, name);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_TRUE(wgl.unregisterObject(device, object));
}

// The table runs from top to bottom on one registered object, and its last rows depend on each
// other, so their order must be kept. After the refused double listing the object must still be
// unlocked, which the ERROR_NOT_LOCKED row proves. The next row then locks it and leaves it locked
// for the unregister row.
TEST_F(Opengl32Interop, FailuresSetTheLastError) {
  HANDLE object = Register(WGL_ACCESS_READ_WRITE_NV);
  ASSERT_NE(object, nullptr);
  QuorTest::D3D11TestDevice foreign;
  ASSERT_TRUE(foreign.ok());
  // Same size and content as the fixture's texture, so only its owning device can be the reason
  // for the refusal.
  auto foreignTexture = foreign.texture(kWidth, kHeight, Pattern());
  HANDLE unknown = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x4321));
  HANDLE twice[] = {object, object};

  struct Case {
    const char* what;
    // The call is stored, not made, while the table is built. It runs in the loop, after the last
    // error has been cleared.
    std::function<bool()> call;
    DWORD error;
  };
  const Case cases[] = {
      {"open no device", [&] { return wgl.open(nullptr) != nullptr; }, ERROR_INVALID_PARAMETER},
      {"open what is not a device", [&] { return wgl.open(d3d.context.get()) != nullptr; }, ERROR_NOT_SUPPORTED},
      {"open a device while devices are refused",
       [&] {
         // The variable is set around this one call only, so the other rows and tests open devices
         // normally. The error is saved before unsetenv and put back afterwards, so that the loop
         // reads the code from the open call.
         setenv("QUOR_OPENGL32_REFUSE_DEVICES", "1", 1);
         HANDLE opened = wgl.open(d3d.device.get());
         const DWORD error = GetLastError();
         unsetenv("QUOR_OPENGL32_REFUSE_DEVICES");
         SetLastError(error);
         return opened != nullptr;
       },
       ERROR_NOT_SUPPORTED},
      {"close an unknown device", [&] { return wgl.close(unknown); }, ERROR_INVALID_HANDLE},
      {"close an object as a device", [&] { return wgl.close(object); }, ERROR_INVALID_HANDLE},
      {"register on an unknown device",
       [&] { return wgl.registerObject(unknown, texture.get(), name, GL_TEXTURE_2D, 1) != nullptr; },
       ERROR_INVALID_HANDLE},
      {"register another device's texture",
       [&] { return wgl.registerObject(device, foreignTexture.get(), name, GL_TEXTURE_2D, 1) != nullptr; },
       ERROR_INVALID_DATA},
      {"register what is not a texture",
       [&] { return wgl.registerObject(device, d3d.device.get(), name, GL_TEXTURE_2D, 1) != nullptr; },
       ERROR_INVALID_DATA},
      {"register as a cube map",
       [&] { return wgl.registerObject(device, texture.get(), name, GL_TEXTURE_CUBE_MAP, 1) != nullptr; },
       ERROR_INVALID_DATA},
      {"register name 0", [&] { return wgl.registerObject(device, texture.get(), 0, GL_TEXTURE_2D, 1) != nullptr; },
       ERROR_INVALID_DATA},
      {"register a 2D name as a rectangle",
       [&] { return wgl.registerObject(device, texture.get(), name, GL_TEXTURE_RECTANGLE, 1) != nullptr; },
       ERROR_INVALID_DATA},
      {"register with access 7",
       [&] { return wgl.registerObject(device, texture.get(), name, GL_TEXTURE_2D, 7) != nullptr; },
       ERROR_INVALID_PARAMETER},
      {"unregister an unknown object", [&] { return wgl.unregisterObject(device, unknown); }, ERROR_INVALID_HANDLE},
      {"unregister on an unknown device", [&] { return wgl.unregisterObject(unknown, object); },
       ERROR_INVALID_HANDLE},
      {"lock an unknown object", [&] { return wgl.lock(device, 1, &unknown); }, ERROR_INVALID_HANDLE},
      {"lock nothing", [&] { return wgl.lock(device, 0, &object); }, ERROR_INVALID_PARAMETER},
      {"lock no list", [&] { return wgl.lock(device, 1, nullptr); }, ERROR_INVALID_PARAMETER},
      {"lock one object twice", [&] { return wgl.lock(device, 2, twice); }, ERROR_BUSY},
      {"unlock an unlocked object", [&] { return wgl.unlock(device, 1, &object); }, ERROR_NOT_LOCKED},
      {"lock, then lock again",
       [&] { return wgl.lock(device, 1, &object) && wgl.lock(device, 1, &object); }, ERROR_BUSY},
      {"unregister a locked object", [&] { return wgl.unregisterObject(device, object); }, ERROR_BUSY},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // The double lock left the first one standing.
  EXPECT_TRUE(wgl.unlock(device, 1, &object)) << GetLastError();
  EXPECT_TRUE(wgl.unregisterObject(device, object));
}

// Locking and registering are tried with no context, then locking with a wrong one, and at last
// with the right one. The pointers in wgl were fetched while the fixture's context was current and
// are still called after its release.
TEST_F(Opengl32Interop, InteropWorkNeedsTheRegisteringContextCurrent) {
  HANDLE object = Register(WGL_ACCESS_READ_WRITE_NV);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  SetLastError(0);
  EXPECT_FALSE(wgl.lock(device, 1, &object));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_OPERATION));
  EXPECT_EQ(wgl.registerObject(device, texture.get(), name, GL_TEXTURE_2D, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_OPERATION));

  // Another context's objects are not this one's to lock.
  HGLRC other = wglCreateContext(QuorTest::TestDc());
  // A context is current now, so this refusal is about which context it is, not about having none.
  ASSERT_TRUE(wglMakeCurrent(QuorTest::TestDc(), other));
  EXPECT_FALSE(wgl.lock(device, 1, &object));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_OPERATION));
  ASSERT_TRUE(wglMakeCurrent(QuorTest::TestDc(), context.handle()));
  EXPECT_TRUE(wglDeleteContext(other));

  // The refused attempts must have left the object unlocked and usable, or this lock would fail.
  EXPECT_TRUE(wgl.lock(device, 1, &object)) << GetLastError();
  EXPECT_TRUE(wgl.unlock(device, 1, &object));
  // Unregistering and closing need no GL and work without a context.
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wgl.unregisterObject(device, object)) << GetLastError();
  ASSERT_TRUE(wglMakeCurrent(QuorTest::TestDc(), context.handle()));
}

TEST_F(Opengl32Interop, ClosingADeviceReleasesItsObjects) {
  HANDLE object = Register(WGL_ACCESS_READ_WRITE_NV);
  ASSERT_NE(object, nullptr);
  // The object is locked on purpose: closing must succeed even then, without an unlock or
  // unregister first.
  ASSERT_TRUE(wgl.lock(device, 1, &object));
  EXPECT_TRUE(wgl.close(device));
  // The old value is kept for the check below, and the member is cleared so that TearDown does not
  // close the device a second time.
  HANDLE closed = device;
  device = nullptr;
  SetLastError(0);
  EXPECT_FALSE(wgl.unlock(closed, 1, &object));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The Direct3D texture is free of the interop's references.
  texture->AddRef();
  // Release returns the count that remains. The pair goes up by one and down again, so 1 means
  // that the fixture's own pointer is the sole reference left.
  EXPECT_EQ(texture->Release(), 1u);
}

}  // namespace

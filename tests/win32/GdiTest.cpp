// Window device contexts, the pixel format an OpenGL context is made on,
// the swap hook of the OpenGL stand-in, and dropped files.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>

#include "platform/win32/include/quor_win32_gl.h"
#include "tests/win32/Win32TestSupport.h"

using Win32Test::W;

namespace {

// Exercises window device contexts, pixel format selection, buffer swapping and dropped-file
// blocks through the Win32 calls themselves. The window tests share a fixture that registers a
// class and makes a window for each test, and the format and swap tests start from the same
// requested descriptor. A swap depends on order: the device context needs its pixel format first,
// then an installed hook, and the hook is process-wide state that the test puts back. The drop
// tests build global memory blocks by hand and read them back through DragQueryFileW, including
// blocks whose contents do not match their size.
const std::u16string kClass = W("quorwin32gdiclass");

class Win32Gdi : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kClass.c_str();
    // A fatal assertion here skips the test body, but TearDown still runs, with hwnd_ still null.
    ASSERT_NE(RegisterClassExW(&wc), 0) << GetLastError();
    hwnd_ = Make();
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    // A test may already have destroyed the window itself. The window goes before the class
    // because a class with live windows cannot be unregistered.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    UnregisterClassW(kClass.c_str(), nullptr);
  }
  // The caller owns the window; any beyond hwnd_ must be destroyed by the test, or the class stays
  // in use at TearDown.
  static HWND Make() {
    return CreateWindowExW(0, kClass.c_str(), u"gdi", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  }
  HWND hwnd_ = nullptr;
};

// What the module's own OpenGL context asks for.
PIXELFORMATDESCRIPTOR Request() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL |
                PFD_SWAP_LAYER_BUFFERS | PFD_GENERIC_ACCELERATED;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  // Four channels of 8 bits add up to the 32 colour bits asked for above.
  pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = pfd.cAlphaBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

TEST_F(Win32Gdi, AWindowHasOneStableDeviceContext) {
  HDC dc = GetDC(hwnd_);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ReleaseDC(hwnd_, dc), 1);
  // Releasing does not retire the context: the next GetDC for the window gives the same handle.
  EXPECT_EQ(GetDC(hwnd_), dc);
  EXPECT_EQ(WindowFromDC(dc), hwnd_);
  HWND second = Make();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(GetDC(second), dc);
  EXPECT_EQ(ReleaseDC(second, dc), 0);  // not its DC
  DestroyWindow(second);

  EXPECT_EQ(GetDC(nullptr), nullptr);  // no display, no screen
  DestroyWindow(hwnd_);
  EXPECT_EQ(WindowFromDC(dc), nullptr);
  // The descriptor is null too, but the error checked next is the one for the dead context.
  EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Win32Gdi, TheOneFormatIsADoubleBufferedRgba8OpenGlWindowFormat) {
  HDC dc = GetDC(hwnd_);
  PIXELFORMATDESCRIPTOR request = Request();
  int format = ChoosePixelFormat(dc, &request);
  ASSERT_EQ(format, 1);

  PIXELFORMATDESCRIPTOR described{};
  ASSERT_EQ(DescribePixelFormat(dc, format, sizeof(described), &described), 1);
  EXPECT_EQ(described.nSize, sizeof(described));
  EXPECT_EQ(described.nVersion, 1);
  DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  EXPECT_EQ(described.dwFlags & needed, needed);
  EXPECT_EQ(described.dwFlags & (PFD_GENERIC_FORMAT | PFD_SUPPORT_GDI), 0u);
  EXPECT_EQ(described.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(described.cColorBits, 32);
  EXPECT_EQ(described.cRedBits, 8);
  EXPECT_EQ(described.cAlphaBits, 8);
  EXPECT_EQ(DescribePixelFormat(dc, 0, 0, nullptr), 1);  // the count alone
  // Format indexes start at 1 and the count is 1, so 2 is already out of range.
  EXPECT_EQ(DescribePixelFormat(dc, 2, sizeof(described), &described), 0);

  // Zero means that no format has been set yet; choosing and describing one did not set it.
  EXPECT_EQ(GetPixelFormat(dc), 0);
  EXPECT_FALSE(SetPixelFormat(dc, 2, &request));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
  ASSERT_TRUE(SetPixelFormat(dc, format, &request));
  EXPECT_TRUE(SetPixelFormat(dc, format, &request));  // the same again is fine
  EXPECT_EQ(GetPixelFormat(dc), format);
}

std::atomic<HDC> gSwapped{nullptr};
// Records the context it was given and fails with an error that differs from the two SwapBuffers
// reports without a hook, so the test can tell whose error it sees.
BOOL SwapHook(HDC dc) {
  gSwapped = dc;
  SetLastError(ERROR_GEN_FAILURE);
  return FALSE;
}

TEST_F(Win32Gdi, SwapBuffersNeedsAFormatAndTheOpenGlHook) {
  HDC dc = GetDC(hwnd_);
  // No format is set yet, so this fails before the hook matters.
  EXPECT_FALSE(SwapBuffers(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
  PIXELFORMATDESCRIPTOR request = Request();
  ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &request), &request));

  // Keeps the previous hook for the end of the test. Only non-fatal EXPECT checks follow, so a
  // failed one cannot skip the restore.
  QuorWin32SwapBuffersHook before = quor_win32_set_swap_buffers_hook(nullptr);
  EXPECT_FALSE(SwapBuffers(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

  // Setting a hook returns the one it replaces, here the null set just above.
  EXPECT_EQ(quor_win32_set_swap_buffers_hook(SwapHook), nullptr);
  EXPECT_FALSE(SwapBuffers(dc));  // the hook's result and error are the call's
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_EQ(gSwapped.load(), dc);
  EXPECT_EQ(quor_win32_set_swap_buffers_hook(before), &SwapHook);
}

// An HDROP as the shell makes one: a moveable block with the header and the
// names after it.
HGLOBAL MakeDrop(const std::vector<std::u16string>& names, DWORD offset = sizeof(DROPFILES)) {
  // The extra WCHAR is the empty name that ends the list. GHND zeroes the block, so it needs no
  // write: for the single name "x" the size is offset + 2 + 4 bytes.
  size_t bytes = offset + sizeof(WCHAR);
  for (const auto& n : names) bytes += (n.size() + 1) * sizeof(WCHAR);
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  auto* base = static_cast<unsigned char*>(GlobalLock(block));
  DROPFILES header{};
  header.pFiles = offset;
  header.fWide = TRUE;
  std::memcpy(base, &header, sizeof(header));
  size_t at = offset;
  for (const auto& n : names) {
    // Copies each name with its NUL, which is what separates it from the next.
    std::memcpy(base + at, n.c_str(), (n.size() + 1) * sizeof(WCHAR));
    at += (n.size() + 1) * sizeof(WCHAR);
  }
  GlobalUnlock(block);
  return block;
}

TEST(Win32Drop, DragQueryFileReadsTheNamesOfAnHdrop) {
  auto drop = static_cast<HDROP>(MakeDrop({W("C:\\a.png"), W("/tmp/b c.txt"), W("\xc3\xa9t\xc3\xa9")}));
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 3u);
  // With no buffer the call returns the length without the NUL: "/tmp/b c.txt" has 12 characters.
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 12u);
  WCHAR buffer[MAX_PATH];
  // The length counts UTF-16 units: five UTF-8 bytes become three.
  EXPECT_EQ(DragQueryFileW(drop, 2, buffer, MAX_PATH), 3u);
  EXPECT_EQ(std::u16string(buffer), W("\xc3\xa9t\xc3\xa9"));
  EXPECT_EQ(DragQueryFileW(drop, 0, buffer, 4), 3u);  // cut to fit with its NUL
  EXPECT_EQ(std::u16string(buffer), W("C:\\"));
  // Three names have indexes 0 to 2, so 3 is past the end.
  EXPECT_EQ(DragQueryFileW(drop, 3, buffer, MAX_PATH), 0u);
  DragFinish(drop);
  EXPECT_EQ(GlobalSize(drop), 0u);  // gone
}

TEST(Win32Drop, ADamagedHdropGivesNoNamesBeyondItsBlock) {
  // The names start past the block's end.
  HGLOBAL outside = MakeDrop({W("x")});
  auto* header = static_cast<DROPFILES*>(GlobalLock(outside));
  // An offset of 1 MiB, far beyond a block that holds one short name.
  header->pFiles = 1u << 20;
  GlobalUnlock(outside);
  EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(outside), 0xFFFFFFFF, nullptr, 0), 0u);
  DragFinish(static_cast<HDROP>(outside));

  // A last name without its terminator ends at the block's end.
  HGLOBAL unterminated = GlobalAlloc(GMEM_FIXED, sizeof(DROPFILES) + 4 * sizeof(WCHAR));
  DROPFILES plain{};
  plain.pFiles = sizeof(DROPFILES);
  plain.fWide = TRUE;
  // A GMEM_FIXED handle is the memory's address, so it can be written without GlobalLock.
  std::memcpy(unterminated, &plain, sizeof(plain));
  std::memcpy(static_cast<char*>(unterminated) + sizeof(plain), u"abcd", 4 * sizeof(WCHAR));
  EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(unterminated), 0xFFFFFFFF, nullptr, 0), 1u);
  EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(unterminated), 0, nullptr, 0), 4u);
  EXPECT_EQ(GlobalFree(unterminated), nullptr);

  // A value that was never allocated as a block counts as having no names.
  EXPECT_EQ(DragQueryFileW(reinterpret_cast<HDROP>(0x1234), 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST(Win32Drop, MoveableBlocksAreReachedOnlyThroughTheirLock) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  void* address = GlobalLock(block);
  ASSERT_NE(address, nullptr);
  EXPECT_NE(address, block);
  EXPECT_EQ(GlobalSize(block), 16u);
  // FALSE together with NO_ERROR means the lock count reached zero, not that the call failed.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(GlobalFree(block), nullptr);
  // GlobalFree returns null on success and the handle itself on failure, as for this second free.
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Win32Gdi, DragAcceptFilesSetsTheWindowsAcceptStyle) {
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  DragAcceptFiles(hwnd_, TRUE);
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, WS_EX_ACCEPTFILES);
  DragAcceptFiles(hwnd_, FALSE);
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

}  // namespace

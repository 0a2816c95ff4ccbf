// A module window's life: its thread, its system window, closing, and the
// fall back to the null window when no window can be made.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/logging/LogStream.h"
#include "common/platform/Text.h"
#include "render/window/NullWindow.h"
#include "render/window/Win32Window.h"
#include "render/window/WindowFactory.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Portable.h"
#include "tests/window/WindowTestSupport.h"

using namespace std::chrono_literals;
using QuorTest::ThreadsNamedLike;
using WindowTest::MakeHidden;
using WindowTest::WaitFor;

namespace {

const Quor::WString& ClassName() {
  static const Quor::WString name = Quor::Utf8ToWide("quorrbwindowclass");
  return name;
}

// The module's log sender makes its socket threads at its first line, and
// a new thread starts with its creator's name: counts of threads begin after
// a first line.
// The first line also loads the configuration, whose report thread ends soon.
void WarmUpLogging() {
  Quor::SendLog(Quor::LogLevel::Debug, "window tests");
  WaitFor([] { return ThreadsNamedLike("ConfigReport") == 0; });
}

// No more threads than `count` (a short-lived thread of the configuration
// may have been counted before, or be starting under its creator's name).
bool NoThreadAbove(int count) {
  return WaitFor([&] { return ThreadsNamedLike("") <= count; });
}

TEST(Win32Window, HasItsOwnThreadAndAHiddenWindowOfTheClientSize) {
  WarmUpLogging();
  WindowTest::Logs logs;
  int threadsBefore = ThreadsNamedLike("");
  int windowThreadsBefore = ThreadsNamedLike("WindowThread_");
  auto window = MakeHidden("QuorTest", 128, 96);
  ASSERT_NE(dynamic_cast<Quor::Win32Window*>(window.get()), nullptr);
  HWND hwnd = window->nativeHandle();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(window->clientSize(), glm::ivec2(128, 96));
  EXPECT_EQ(window->nativeDisplay(), nullptr);
  EXPECT_FALSE(window->quitRequested());
  EXPECT_NE(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
  EXPECT_EQ(ThreadsNamedLike("WindowThread_"), windowThreadsBefore + 1);
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
  EXPECT_EQ(logs.count("Created window \"QuorTest\": ", 'D'), 1);

  window.reset();
  // Joined, and the thread's end took its window along.
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(ThreadsNamedLike("WindowThread_"), windowThreadsBefore);
  EXPECT_TRUE(NoThreadAbove(threadsBefore));
  EXPECT_EQ(logs.count("Window QuorTest received quit message", 'D'), 1);
}

TEST(Win32Window, EachWindowHasItsOwnThread) {
  WarmUpLogging();
  int before = ThreadsNamedLike("WindowThread_");
  auto first = MakeHidden("First");
  auto second = MakeHidden("Second", 256, 160);
  ASSERT_NE(first->nativeHandle(), nullptr);
  ASSERT_NE(second->nativeHandle(), nullptr);
  EXPECT_NE(GetWindowThreadProcessId(first->nativeHandle(), nullptr),
            GetWindowThreadProcessId(second->nativeHandle(), nullptr));
  EXPECT_EQ(second->clientSize(), glm::ivec2(256, 160));
  // A joined thread can still be listed for a moment on a loaded machine.
  EXPECT_TRUE(WaitFor([&] { return ThreadsNamedLike("WindowThread_") == before + 2; }))
      << ThreadsNamedLike("WindowThread_") << " window threads, " << before << " before";
  first.reset();
  EXPECT_TRUE(IsWindow(second->nativeHandle()));
  second.reset();
  EXPECT_TRUE(WaitFor([&] { return ThreadsNamedLike("WindowThread_") == before; }))
      << ThreadsNamedLike("WindowThread_") << " window threads, " << before << " before";
}

TEST(Win32Window, CloseOnlyRequestsQuitAndLeavesTheWindowAlive) {
  WindowTest::Logs logs;
  auto window = MakeHidden("Closing");
  HWND hwnd = window->nativeHandle();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
  ASSERT_TRUE(WaitFor([&] { return window->quitRequested(); }));
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(window->clientSize(), glm::ivec2(128, 96));
  EXPECT_EQ(logs.count("Window quit requested", 'D'), 1);
  // A second request changes nothing; the owner closes by destroying.
  ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
  window.reset();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Win32Window, AFailingCreationGivesTheNullWindow) {
  WarmUpLogging();
  // The class exists once a window was made; without it creation fails.
  { auto made = MakeHidden("Registers"); }
  WNDCLASSEXW saved{};
  saved.cbSize = sizeof(saved);
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), ClassName().c_str(), &saved)) << GetLastError();
  ASSERT_TRUE(UnregisterClassW(ClassName().c_str(), GetModuleHandleW(nullptr))) << GetLastError();

  WindowTest::Logs logs;
  int before = ThreadsNamedLike("");
  auto window = MakeHidden("NoClass");
  saved.lpszClassName = ClassName().c_str();
  ASSERT_NE(RegisterClassExW(&saved), 0) << GetLastError();  // put back for the other tests

  ASSERT_NE(dynamic_cast<Quor::NullWindow*>(window.get()), nullptr);
  EXPECT_EQ(window->clientSize(), glm::ivec2(0, 0));
  EXPECT_EQ(window->nativeHandle(), nullptr);
  EXPECT_FALSE(window->quitRequested());
  EXPECT_TRUE(window->takeEvents().empty());
  // Once by the window, once by the factory.
  EXPECT_EQ(logs.count("Unable to create window: CreateWindowEx: ", 'E'), 2);
  EXPECT_TRUE(NoThreadAbove(before));  // the window thread is gone
  EXPECT_EQ(ThreadsNamedLike("WindowThread_"), 0);

  auto again = MakeHidden("ClassBack");
  EXPECT_NE(again->nativeHandle(), nullptr);
}

TEST(Win32Window, ATitleThatIsNotUtf8GivesTheNullWindow) {
  Quor::WindowDescriptor bad;
  bad.title = "bad \xff title";
  bad.hidden = true;
  EXPECT_THROW(Quor::Win32Window{bad}, std::range_error);
  EXPECT_NE(dynamic_cast<Quor::NullWindow*>(Quor::createWindow(bad).get()), nullptr);
}

// Registers the module's class name first, so the module's own
// registration fails; then frees it, and the next window registers it.
QUOR_TEST_CHILD(ClassTaken) {
  WNDCLASSEXW taken{};
  taken.cbSize = sizeof(taken);
  taken.lpfnWndProc = DefWindowProcW;
  taken.hInstance = GetModuleHandleW(nullptr);
  taken.lpszClassName = ClassName().c_str();
  if (!RegisterClassExW(&taken)) return 10;
  WarmUpLogging();
  int before = ThreadsNamedLike("");
  auto refused = MakeHidden("Refused");
  if (!dynamic_cast<Quor::NullWindow*>(refused.get())) return 11;
  if (!NoThreadAbove(before) || ThreadsNamedLike("WindowThread_") != 0) return 12;
  if (!UnregisterClassW(ClassName().c_str(), GetModuleHandleW(nullptr))) return 13;
  auto made = MakeHidden("Registered");
  if (!dynamic_cast<Quor::Win32Window*>(made.get()) || !made->nativeHandle()) return 14;
  return 0;
}

TEST(Win32Window, AClassThatCannotBeRegisteredGivesTheNullWindowUntilItCan) {
  WindowTest::Logs logs;
  QuorTest::ChildProcess child("ClassTaken");
  EXPECT_EQ(child.wait(30s), 0);
  EXPECT_EQ(logs.count("Unable to create window: RegisterClassEx: ", 'E'), 2);
}

}  // namespace

namespace {

// The own OpenGL context's request (dwFlags 0x182D: double-buffered, to a
// window or bitmap, OpenGL, layer swaps, generic acceleration), as the
// OpenGL backend asks for it on its hidden window.
TEST(Win32Window, AHiddenWindowsDcTakesTheOpenGlContextsPixelFormat) {
  auto window = MakeHidden("QuorHidden", 128, 128);
  HWND hwnd = window->nativeHandle();
  ASSERT_NE(hwnd, nullptr);
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), hwnd);
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof(request);
  request.nVersion = 1;
  request.dwFlags = 0x182D;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = 32;
  request.cRedBits = request.cGreenBits = request.cBlueBits = request.cAlphaBits = 8;
  request.iLayerType = PFD_MAIN_PLANE;
  int format = ChoosePixelFormat(dc, &request);
  ASSERT_GT(format, 0) << GetLastError();
  ASSERT_TRUE(SetPixelFormat(dc, format, &request)) << GetLastError();
  EXPECT_EQ(GetPixelFormat(dc), format);
  PIXELFORMATDESCRIPTOR chosen{};
  ASSERT_GE(DescribePixelFormat(dc, format, sizeof(chosen), &chosen), format);
  // Double buffering is not asked of the chosen format: the request also
  // names PFD_DRAW_TO_BITMAP, and Wine answers it with a single-buffered
  // generic format (flags 0x7C); the stand-in has one double-buffered format.
  EXPECT_EQ(chosen.dwFlags & (PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW),
            static_cast<DWORD>(PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW))
      << std::hex << chosen.dwFlags;
  EXPECT_EQ(chosen.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(chosen.cRedBits, 8);
  EXPECT_EQ(chosen.cGreenBits, 8);
  EXPECT_EQ(chosen.cBlueBits, 8);
  ReleaseDC(hwnd, dc);
}

}  // namespace

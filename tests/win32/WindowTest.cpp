// Window classes, windows and message queues of the Win32 layer: the rules
// of Windows that the window layer of the module steps on.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/win32/Win32TestSupport.h"

using Win32Test::W;

namespace {

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Lets a test tell on which thread the procedure ran.
  DWORD thread;
};

// Guards gSeen, because the procedure runs on each window's own thread while a test may be reading
// the records.
std::mutex gSeenMutex;
std::vector<Seen> gSeen;
LPVOID gCreateParam = nullptr;
BOOL gNcCreateResult = TRUE;

// Records every message; keeps WM_NCCREATE's lpParam in GWLP_USERDATA as
// the module's procedure does.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    // The lock must end before DefWindowProcW below: on WM_CLOSE that call destroys the window,
    // which enters this procedure again on the same thread, and std::mutex is not recursive.
    std::lock_guard lock(gSeenMutex);
    gSeen.push_back({hwnd, message, wParam, lParam, GetCurrentThreadId()});
  }
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    gCreateParam = create->lpCreateParams;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // The refusal comes after the message is recorded and the parameter kept, so both remain
    // visible for a window that was never made.
    if (!gNcCreateResult) return FALSE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Also works for a destroyed window, since the records stay until the next SetUp clears them.
std::vector<UINT> SeenMessages(HWND hwnd) {
  std::lock_guard lock(gSeenMutex);
  std::vector<UINT> out;
  for (const auto& s : gSeen) {
    if (s.hwnd == hwnd) out.push_back(s.message);
  }
  return out;
}

const std::u16string kClass = W("quorwin32testclass");

class Win32Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(gSeenMutex);
      gSeen.clear();
    }
    // Undoes the refusal that an earlier test may have left set.
    gNcCreateResult = TRUE;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass.c_str();
    ASSERT_NE(RegisterClassExW(&wc), 0) << GetLastError();
  }
  void TearDown() override {
    // Windows must go before the class, or UnregisterClassW fails. A test may have destroyed some
    // itself, hence the IsWindow check.
    for (HWND hwnd : windows_) {
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    EXPECT_TRUE(UnregisterClassW(kClass.c_str(), GetModuleHandleW(nullptr))) << GetLastError();
  }
  // Width and height are the outer size, frame and caption included. A failed creation returns
  // null and is not kept for TearDown.
  HWND Make(LPVOID param = nullptr, int width = 200, int height = 100) {
    HWND hwnd = CreateWindowExW(0, kClass.c_str(), u"test", WS_OVERLAPPEDWINDOW, 10, 20, width, height, nullptr,
                                nullptr, GetModuleHandleW(nullptr), param);
    if (hwnd) windows_.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> windows_;
};

TEST_F(Win32Windows, ClassRegistrationRules) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  std::u16string upper = W("QUORWIN32TESTCLASS");  // class names ignore case
  wc.lpszClassName = upper.c_str();
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  std::u16string other = W("quorwin32otherclass");
  wc.lpszClassName = other.c_str();
  // A size that does not match the structure is refused, so this name stays unregistered; the
  // lookups and the creation below depend on that.
  wc.cbSize = sizeof(wc) - 8;
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  WNDCLASSEXW info{};
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), kClass.c_str(), &info));
  EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), other.c_str(), &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  EXPECT_FALSE(UnregisterClassW(other.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));

  EXPECT_EQ(CreateWindowExW(0, other.c_str(), u"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  // A class with a window cannot go.
  HWND hwnd = Make();
  ASSERT_NE(hwnd, nullptr);
  // The null instance still finds the class that SetUp registered with the module's handle.
  // TearDown destroys the window and can then unregister the class.
  EXPECT_FALSE(UnregisterClassW(kClass.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
}

TEST_F(Win32Windows, CreationPassesLpParamAndSendsCreationMessagesInOrder) {
  int marker = 0;
  HWND hwnd = Make(&marker);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(gCreateParam, &marker);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&marker));
  EXPECT_EQ(SeenMessages(hwnd), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &process), GetCurrentThreadId());
  EXPECT_EQ(process, GetCurrentProcessId());

  ASSERT_TRUE(DestroyWindow(hwnd));
  // The records are compared as a whole list, so an extra, missing or reordered message fails the
  // test too.
  EXPECT_EQ(SeenMessages(hwnd), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  // A procedure that refuses WM_NCCREATE makes the creation fail.
  gNcCreateResult = FALSE;
  EXPECT_EQ(Make(), nullptr);
}

TEST_F(Win32Windows, WindowDataKeepsTheLastErrorOnSuccess) {
  HWND hwnd = Make();
  ASSERT_NE(hwnd, nullptr);
  // A return of 0 can mean a previous value of 0 or a failure, and only the last error tells them
  // apart. The arbitrary 1234 shows that success leaves it alone.
  SetLastError(1234);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0), 0);  // the previous value was null
  EXPECT_EQ(GetLastError(), 1234u);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 42), 0);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 43), 42);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

  // The class asks for no extra window bytes, so a positive index is out of range.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 12345), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongPtrW(reinterpret_cast<HWND>(0x2), GWLP_USERDATA), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Win32Windows, AnAdjustedRectangleGivesBackTheClientSize) {
  RECT rect{0, 0, 128, 96};
  ASSERT_TRUE(AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE));
  EXPECT_LT(rect.left, 0);
  EXPECT_LT(rect.top, rect.left);  // the caption is above
  // left and top are negative, so the subtraction adds the margins on both sides to the 128 by 96
  // client area.
  HWND hwnd = Make(nullptr, rect.right - rect.left, rect.bottom - rect.top);
  ASSERT_NE(hwnd, nullptr);
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 128);
  EXPECT_EQ(client.bottom, 96);

  // A small window grows to the smallest a caption allows.
  HWND small = Make(nullptr, 40, 20);
  ASSERT_NE(small, nullptr);
  ASSERT_TRUE(GetClientRect(small, &client));
  // The requested outer width of 40 is raised to 136, and the frame takes 16 of it, leaving 120.
  EXPECT_EQ(client.right, 136 - 16);
  EXPECT_EQ(client.bottom, 0);  // 39 less the caption and frame

  // Hidden at creation without WS_VISIBLE; ShowWindow answers the previous state.
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_TRUE(UpdateWindow(hwnd));
}

TEST_F(Win32Windows, PostedMessagesAreDispatchedToTheProcedureInOrder) {
  HWND hwnd = Make();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 1, 11, 12));
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 2, 21, 22));  // a thread message
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 3, 31, 32));
  PostQuitMessage(7);  // comes after everything posted

  std::vector<UINT> got;
  MSG msg{};
  BOOL result;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error. Both end the loop, so the result is
  // checked for 0 afterwards.
  while ((result = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    got.push_back(msg.message);
    EXPECT_EQ(msg.hwnd, msg.message == WM_USER + 2 ? nullptr : hwnd);
    // The thread message has no window, so dispatching it calls no procedure and also gives 0.
    EXPECT_EQ(DispatchMessageW(&msg), 0);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  // Only the window's messages reached its procedure, with their parameters.
  std::lock_guard lock(gSeenMutex);
  std::vector<std::pair<WPARAM, LPARAM>> params;
  for (const auto& s : gSeen) {
    // Drops the creation messages, whose numbers lie below WM_USER. Of the three posts, 11/12 and
    // 31/32 remain, as 21/22 had no window.
    if (s.message > WM_USER) params.emplace_back(s.wParam, s.lParam);
  }
  EXPECT_EQ(params, (std::vector<std::pair<WPARAM, LPARAM>>{{11, 12}, {31, 32}}));
}

TEST_F(Win32Windows, FiltersAndPeekingLeaveOtherMessagesQueued) {
  HWND hwnd = Make();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 2, 0, 0));
  MSG msg{};
  // The window filter passes over the older thread message, and PM_NOREMOVE leaves the match
  // queued for GetMessageW to return again.
  ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_TRUE(GetMessageW(&msg, hwnd, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  EXPECT_FALSE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
  // The handle -1 selects only messages without a window; the number range includes both ends.
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_USER, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

  // The error result is -1, not 0, so a loop that tests only for nonzero would keep running on it.
  EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(0x2), 0, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Win32Windows, TranslateMessagePostsTheCharacterOfAKeyNext) {
  HWND hwnd = Make();
  ASSERT_NE(hwnd, nullptr);
  // The key code of a letter is its uppercase character. With no Shift held, the translation gives
  // a lowercase 'q', which arrives ahead of the WM_USER already queued.
  ASSERT_TRUE(PostMessageW(hwnd, WM_KEYDOWN, 'Q', 0));
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER, 0, 0));
  MSG msg{};
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_TRUE(TranslateMessage(&msg));
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('q'));
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(TranslateMessage(&msg));
}

TEST_F(Win32Windows, CloseThroughTheDefaultProcedureDestroysTheWindow) {
  HWND hwnd = Make();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
  MSG msg{};
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  // The default procedure answers WM_CLOSE by destroying the window within this call, so the
  // checks need no further message loop.
  DispatchMessageW(&msg);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SeenMessages(hwnd).back(), static_cast<UINT>(WM_NCDESTROY));
}

// The window thread of the module's window layer in small: a thread makes a
// window and runs its loop; others post to it.
struct WindowThread {
  // Receives the window's handle, or null if creation failed, so a waiting test is released either
  // way.
  std::promise<HWND> made;
  std::thread thread;
  std::atomic<int> dispatched{0};

  // className is captured by reference and must outlive its use in the thread. Starting the thread
  // in the body ensures that all members, dispatched included, are initialised first.
  explicit WindowThread(const std::u16string& className, bool quitAfterFirst = false) {
    thread = std::thread([this, &className, quitAfterFirst] {
      HWND hwnd = CreateWindowExW(0, className.c_str(), u"thread", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                  nullptr, nullptr, nullptr);
      made.set_value(hwnd);
      MSG msg{};
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
        ++dispatched;
        // The quit is posted to this same thread, so a later GetMessageW returns 0 and ends the
        // loop.
        if (quitAfterFirst) PostQuitMessage(0);
      }
      // Ends without DestroyWindow: the thread's end destroys its window.
    });
  }
  ~WindowThread() {
    // A test may have joined already. The destructor posts no quit itself, so something must have
    // ended the loop or the join blocks.
    if (thread.joinable()) thread.join();
  }
};

TEST_F(Win32Windows, AMessageToAnotherThreadsWindowGoesToThatThreadsQueue) {
  WindowThread other(kClass, true);
  HWND hwnd = other.made.get_future().get();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_NE(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());

  // Only its owner dispatches to it or destroys it.
  MSG foreign{hwnd, WM_USER, 0, 0, 0, {}};
  EXPECT_EQ(DispatchMessageW(&foreign), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINDOW_OF_OTHER_THREAD));
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 9, 1, 2));
  // Joining first makes the counter and the records final, and lets the thread's end destroy the
  // window before the checks below.
  other.thread.join();
  EXPECT_EQ(other.dispatched.load(), 1);
  std::vector<Seen> seen;
  {
    std::lock_guard lock(gSeenMutex);
    // Copied so that the checks run without holding the lock.
    seen = gSeen;
  }
  bool found = false;
  for (const auto& s : seen) {
    if (s.message == WM_USER + 9) {
      found = true;
      EXPECT_EQ(s.hwnd, hwnd);
      EXPECT_NE(s.thread, GetCurrentThreadId());
    }
  }
  EXPECT_TRUE(found);
  // Nothing was left in this thread's queue.
  MSG msg{};
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

  // The thread's end destroyed its window, without messages to the procedure.
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SeenMessages(hwnd), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_USER + 9}));
}

TEST(Win32Queues, AThreadWithoutWindowsGetsThreadMessages) {
  std::promise<DWORD> ready;
  std::promise<MSG> received;
  std::thread reader([&] {
    MSG msg{};
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue, as on Windows
    // The id is handed over only once the queue exists, so the post below cannot come too early.
    ready.set_value(GetCurrentThreadId());
    GetMessageW(&msg, nullptr, 0, 0);
    received.set_value(msg);
  });
  DWORD id = ready.get_future().get();
  ASSERT_TRUE(PostThreadMessageW(id, WM_USER + 5, 55, 66));
  MSG msg = received.get_future().get();
  // The thread must have ended before its id is tried again below.
  reader.join();
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_EQ(msg.wParam, 55u);
  EXPECT_EQ(msg.lParam, 66);

  // A thread that is gone (or never had a queue) takes no messages.
  EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(Win32Queues, AFullQueueRefusesPosts) {
  // A thread of its own keeps the flood out of the test thread's queue, which other tests expect
  // to find empty.
  std::thread poster([] {
    size_t posted = 0;
    while (PostMessageW(nullptr, WM_USER, 0, 0)) ++posted;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    // The first 10000 posts fit and the next one is refused; removing a single message then makes
    // room for one more.
    EXPECT_EQ(posted, 10000u);
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));  // room again
  });
  poster.join();
}

}  // namespace

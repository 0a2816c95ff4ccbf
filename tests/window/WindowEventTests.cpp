// Input of a module window: what becomes an event, what is dispatched, the
// bounded queue and dropped files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "render/window/NullWindow.h"
#include "render/window/Win32Window.h"
#include "tests/window/WindowTestSupport.h"

using WindowTest::DispatchRecorder;
using WindowTest::kThreeFiles;
using WindowTest::MakeHidden;

namespace {

template <class Event>
const Event* As(const Quor::WindowEventPtr& event) {
  return dynamic_cast<const Event*>(event.get().get());
}

int CountDispatched(const std::vector<MSG>& messages, UINT first, UINT last) {
  return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const MSG& m) {
    return m.message >= first && m.message <= last;
  }));
}

TEST(WindowEvents, MouseMessagesAreNeverDispatchedAndQueueOnlyWhenEnabled) {
  auto window = MakeHidden("Mouse");
  auto* win32 = dynamic_cast<Quor::Win32Window*>(window.get());
  ASSERT_NE(win32, nullptr);
  HWND hwnd = window->nativeHandle();
  DispatchRecorder recorder(hwnd);

  ASSERT_TRUE(PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(-5, 7)));
  ASSERT_TRUE(PostMessageW(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2)));
  ASSERT_TRUE(recorder.sync());
  EXPECT_TRUE(window->takeEvents().empty());
  EXPECT_EQ(win32->lastMousePosition(), glm::ivec2(1, 2));

  window->addMouseEvents();
  window->addMouseEvents();  // once is enough
  ASSERT_TRUE(PostMessageW(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20)));
  ASSERT_TRUE(PostMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(30, -40)));
  ASSERT_TRUE(PostMessageW(hwnd, WM_MOUSEWHEEL, 0, MAKELPARAM(1, 1)));  // dropped
  ASSERT_TRUE(PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 60)));
  ASSERT_TRUE(recorder.sync());
  auto events = window->takeEvents();
  ASSERT_EQ(events.size(), 3u);
  auto* down = As<Quor::WindowEventMouseButtonDown>(events[0]);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->position, glm::ivec2(10, 20));
  EXPECT_EQ(down->button, 1);
  auto* up = As<Quor::WindowEventMouseButtonUp>(events[1]);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->position, glm::ivec2(30, -40));
  EXPECT_EQ(up->button, 2);
  auto* move = As<Quor::WindowEventMouseMove>(events[2]);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->position, glm::ivec2(50, 60));
  EXPECT_EQ(win32->lastMousePosition(), glm::ivec2(50, 60));
  EXPECT_EQ(CountDispatched(recorder.dispatched(), WM_MOUSEFIRST, WM_MOUSELAST), 0);
}

TEST(WindowEvents, FilteredKeysBecomeEventsAndOthersAreDispatched) {
  auto window = MakeHidden("Keys");
  HWND hwnd = window->nativeHandle();
  ASSERT_NE(hwnd, nullptr);
  DispatchRecorder recorder(hwnd);
  window->addKeyEvents({'A', VK_ESCAPE});

  ASSERT_TRUE(PostMessageW(hwnd, WM_KEYDOWN, 0x100 | 'A', 0));  // only the low byte counts
  ASSERT_TRUE(PostMessageW(hwnd, WM_KEYUP, 'A', 0));
  ASSERT_TRUE(PostMessageW(hwnd, WM_KEYDOWN, 'B', 0));
  ASSERT_TRUE(PostMessageW(hwnd, WM_KEYUP, VK_ESCAPE, 0));
  ASSERT_TRUE(recorder.sync());

  auto events = window->takeEvents();
  ASSERT_EQ(events.size(), 3u);
  auto* down = As<Quor::WindowEventKeyDown>(events[0]);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->key, 'A');
  auto* up = As<Quor::WindowEventKeyUp>(events[1]);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->key, 'A');
  auto* escape = As<Quor::WindowEventKeyUp>(events[2]);
  ASSERT_NE(escape, nullptr);
  EXPECT_EQ(escape->key, VK_ESCAPE);

  std::vector<WPARAM> keys;
  for (const MSG& m : recorder.dispatched()) {
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) keys.push_back(m.wParam);
  }
  EXPECT_EQ(keys, std::vector<WPARAM>{'B'});
}

TEST(WindowEvents, TheQueueHolds256EventsAndDropsTheNextWithOneWarning) {
  auto window = MakeHidden("Queue");
  HWND hwnd = window->nativeHandle();
  ASSERT_NE(hwnd, nullptr);
  DispatchRecorder recorder(hwnd);
  window->addKeyEvents({'K'});
  WindowTest::Logs logs;
  for (int i = 0; i < 257; ++i) ASSERT_TRUE(PostMessageW(hwnd, WM_KEYDOWN, 'K', 0));
  ASSERT_TRUE(recorder.sync());
  EXPECT_EQ(window->takeEvents().size(), 256u);
  EXPECT_EQ(logs.count("Full queue, skippin event", 'W'), 1);
  EXPECT_TRUE(window->takeEvents().empty());  // taking empties the queue

  ASSERT_TRUE(PostMessageW(hwnd, WM_KEYUP, 'K', 0));
  ASSERT_TRUE(recorder.sync());
  EXPECT_EQ(window->takeEvents().size(), 1u);  // room again
}

TEST(WindowEvents, DroppedFilesQueueInIndexOrderOnceDropEventsAreOn) {
  auto window = MakeHidden("Drops");
  HWND hwnd = window->nativeHandle();
  ASSERT_NE(hwnd, nullptr);
  DispatchRecorder recorder(hwnd);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  window->addDropEvent();
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, WS_EX_ACCEPTFILES);

  HGLOBAL drop = WindowTest::MakeDrop(kThreeFiles);
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0));
  ASSERT_TRUE(recorder.sync());
  auto events = window->takeEvents();
  ASSERT_EQ(events.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    auto* dropped = As<Quor::WindowEventDragAndDrop>(events[i]);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->path, kThreeFiles[i]);
  }
  // The message still reached the procedure.
  EXPECT_EQ(CountDispatched(recorder.dispatched(), WM_DROPFILES, WM_DROPFILES), 1);
}

TEST(WindowEvents, DropsWithoutDropEventsAreLoggedAndLost) {
  auto window = MakeHidden("NoDrops");
  HWND hwnd = window->nativeHandle();
  ASSERT_NE(hwnd, nullptr);
  DispatchRecorder recorder(hwnd);
  WindowTest::Logs logs;
  ASSERT_TRUE(PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(WindowTest::MakeDrop(kThreeFiles)), 0));
  // A drop message without a drop.
  ASSERT_TRUE(PostMessageW(hwnd, WM_DROPFILES, 0, 0));
  ASSERT_TRUE(recorder.sync());
  EXPECT_TRUE(window->takeEvents().empty());
  EXPECT_EQ(logs.count("Ignoring dropped file because addDropEvent() not called: ", 'W'), 3);
  EXPECT_EQ(logs.count("not called: " + kThreeFiles[1], 'W'), 1);
  EXPECT_EQ(logs.count("DragQueryFileW1 failed", 'E'), 1);
}

TEST(WindowEvents, TheNullWindowKeepsTheEventInterface) {
  Quor::NullWindow window;
  WindowTest::Logs logs;
  window.onFileDropped("C:\\early.txt");
  window.addDropEvent();
  window.onFileDropped("");
  window.onFileDropped("C:\\late.txt");
  auto events = window.takeEvents();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_NE(As<Quor::WindowEventDragAndDrop>(events[0]), nullptr);
  EXPECT_EQ(As<Quor::WindowEventDragAndDrop>(events[0])->path, "C:\\late.txt");
  EXPECT_EQ(logs.count("Ignoring dropped file because addDropEvent() not called: C:\\early.txt", 'W'),
            1);
  EXPECT_EQ(logs.count("File drop with empty path", 'W'), 1);
  window.addMouseEvents();
  window.addKeyEvents({1, 2});
  EXPECT_TRUE(window.takeEvents().empty());
}

}  // namespace

// Input of a module window: what becomes an event, what is dispatched, the
// bounded queue and dropped files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "render/window/NullWindow.h"
#include "render/window/Win32Window.h"
#include "tests/window/WindowTestSupport.h"

using WindowTest::kThreeFiles;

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
  WindowTest::RecordedWindow opened("Mouse");
  ASSERT_NE(opened.hwnd, nullptr);
  auto* win32 = dynamic_cast<Quor::Win32Window*>(opened.window.get());
  ASSERT_NE(win32, nullptr);

  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(-5, 7)));
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2)));
  ASSERT_TRUE(opened.recorder->sync());
  EXPECT_TRUE(opened.window->takeEvents().empty());
  EXPECT_EQ(win32->lastMousePosition(), glm::ivec2(1, 2));

  opened.window->addMouseEvents();
  opened.window->addMouseEvents();  // once is enough
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20)));
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_RBUTTONUP, 0, MAKELPARAM(30, -40)));
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_MOUSEWHEEL, 0, MAKELPARAM(1, 1)));  // dropped
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 60)));
  ASSERT_TRUE(opened.recorder->sync());
  auto events = opened.window->takeEvents();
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
  EXPECT_EQ(CountDispatched(opened.recorder->dispatched(), WM_MOUSEFIRST, WM_MOUSELAST), 0);
}

TEST(WindowEvents, FilteredKeysBecomeEventsAndOthersAreDispatched) {
  WindowTest::RecordedWindow opened("Keys");
  ASSERT_NE(opened.hwnd, nullptr);
  opened.window->addKeyEvents({'A', VK_ESCAPE});

  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_KEYDOWN, 0x100 | 'A', 0));  // only the low byte counts
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_KEYUP, 'A', 0));
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_KEYDOWN, 'B', 0));
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_KEYUP, VK_ESCAPE, 0));
  ASSERT_TRUE(opened.recorder->sync());

  auto events = opened.window->takeEvents();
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
  for (const MSG& m : opened.recorder->dispatched()) {
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) keys.push_back(m.wParam);
  }
  EXPECT_EQ(keys, std::vector<WPARAM>{'B'});
}

TEST(WindowEvents, TheQueueHolds256EventsAndDropsTheNextWithOneWarning) {
  WindowTest::RecordedWindow opened("Queue");
  ASSERT_NE(opened.hwnd, nullptr);
  opened.window->addKeyEvents({'K'});
  WindowTest::Logs logs;
  for (int i = 0; i < 257; ++i) ASSERT_TRUE(PostMessageW(opened.hwnd, WM_KEYDOWN, 'K', 0));
  ASSERT_TRUE(opened.recorder->sync());
  EXPECT_EQ(opened.window->takeEvents().size(), 256u);
  EXPECT_EQ(logs.count("Full queue, skippin event", 'W'), 1);
  EXPECT_TRUE(opened.window->takeEvents().empty());  // taking empties the queue

  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_KEYUP, 'K', 0));
  ASSERT_TRUE(opened.recorder->sync());
  EXPECT_EQ(opened.window->takeEvents().size(), 1u);  // room again
}

TEST(WindowEvents, DroppedFilesQueueInIndexOrderOnceDropEventsAreOn) {
  WindowTest::RecordedWindow opened("Drops");
  ASSERT_NE(opened.hwnd, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(opened.hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  opened.window->addDropEvent();
  EXPECT_EQ(GetWindowLongPtrW(opened.hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, WS_EX_ACCEPTFILES);

  HGLOBAL drop = WindowTest::MakeDrop(kThreeFiles);
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0));
  ASSERT_TRUE(opened.recorder->sync());
  auto events = opened.window->takeEvents();
  ASSERT_EQ(events.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    auto* dropped = As<Quor::WindowEventDragAndDrop>(events[i]);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->path, kThreeFiles[i]);
  }
  // The message still reached the procedure.
  EXPECT_EQ(CountDispatched(opened.recorder->dispatched(), WM_DROPFILES, WM_DROPFILES), 1);
}

TEST(WindowEvents, DropsWithoutDropEventsAreLoggedAndLost) {
  WindowTest::RecordedWindow opened("NoDrops");
  ASSERT_NE(opened.hwnd, nullptr);
  WindowTest::Logs logs;
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(WindowTest::MakeDrop(kThreeFiles)), 0));
  // A drop message without a drop.
  ASSERT_TRUE(PostMessageW(opened.hwnd, WM_DROPFILES, 0, 0));
  ASSERT_TRUE(opened.recorder->sync());
  EXPECT_TRUE(opened.window->takeEvents().empty());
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

// Driving a module window from a test as a user would: posting the input
// messages to its thread and watching what reaches its window procedure.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/core/IWindow.h"

namespace WindowTest {

// Every log record since it was made (or last cleared), gathered on demand.
class Logs {
 public:
  Logs();
  // Records whose text contains `needle` (and whose level letter is `level`
  // unless 0). Waits up to 5 s for a first match when there is none yet.
  int count(const std::string& needle, char level = 0);

 private:
  void collect();
  std::vector<std::string> texts_;
  std::vector<char> levels_;
};

// A hidden window of the module with its own thread.
std::unique_ptr<Quor::IWindow> MakeHidden(const std::string& title, int width = 128, int height = 96);

// Waits up to 5 s for `done`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Puts a recording procedure in front of the window's own (GWLP_WNDPROC,
// handing every message on), so a test sees what the loop dispatched.
class DispatchRecorder {
 public:
  explicit DispatchRecorder(HWND hwnd);
  ~DispatchRecorder();
  DispatchRecorder(const DispatchRecorder&) = delete;
  DispatchRecorder& operator=(const DispatchRecorder&) = delete;

  // Posts a marker message and waits until the procedure saw it: every
  // message posted before it has then been handled.
  bool sync();
  // The messages dispatched so far (the markers left out).
  std::vector<MSG> dispatched() const;

 private:
  HWND hwnd_;
};

// A hidden module window with a recorder in front of its procedure.
struct RecordedWindow {
  explicit RecordedWindow(const std::string& title);
  std::unique_ptr<Quor::IWindow> window;
  HWND hwnd = nullptr;  // null when no system window was made
  std::unique_ptr<DispatchRecorder> recorder;
};

// An HDROP as the shell hands one to a window: a moveable block with a
// DROPFILES header and the UTF-16 names; the receiver frees it.
HGLOBAL MakeDrop(const std::vector<std::string>& paths);

// The three files of the drop tests.
extern const std::vector<std::string> kThreeFiles;

}  // namespace WindowTest

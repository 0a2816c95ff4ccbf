#include "tests/window/WindowTestSupport.h"

#include <shlobj.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "common/platform/Text.h"
#include "render/window/WindowFactory.h"
#include "tests/support/LogCapture.h"

namespace WindowTest {

namespace {

constexpr UINT kMarker = WM_USER + 0x123;

struct Recorded {
  WNDPROC original = nullptr;
  std::vector<MSG> messages;
  unsigned markersSeen = 0;
};
std::mutex gMutex;
std::map<HWND, Recorded> gRecorded;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = nullptr;
  {
    std::lock_guard lock(gMutex);
    Recorded& recorded = gRecorded[hwnd];
    original = recorded.original;
    if (message == kMarker) {
      ++recorded.markersSeen;
      return 0;
    }
    MSG seen{};
    seen.hwnd = hwnd;
    seen.message = message;
    seen.wParam = wParam;
    seen.lParam = lParam;
    recorded.messages.push_back(seen);
  }
  return CallWindowProcW(original, hwnd, message, wParam, lParam);
}

}  // namespace

Logs::Logs() { QuorTest::LogCapture::instance().collect(); }

void Logs::collect() {
  for (auto& record : QuorTest::LogCapture::instance().collect()) {
    texts_.push_back(record.text);
    levels_.push_back(record.level);
  }
}

int Logs::count(const std::string& needle, char level) {
  auto matches = [&] {
    int n = 0;
    for (size_t i = 0; i < texts_.size(); ++i) {
      n += texts_[i].find(needle) != std::string::npos && (level == 0 || levels_[i] == level);
    }
    return n;
  };
  collect();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (matches() == 0 && std::chrono::steady_clock::now() < end) collect();
  return matches();
}

const std::vector<std::string> kThreeFiles = {"C:\\data\\first.png", "C:\\data\\second file.txt",
                                              "C:\\data\\d\xc3\xa9j\xc3\xa0.bin"};

std::unique_ptr<Quor::IWindow> MakeHidden(const std::string& title, int width, int height) {
  Quor::WindowDescriptor descriptor;
  descriptor.title = title;
  descriptor.size = {width, height};
  descriptor.hidden = true;
  return Quor::createWindow(descriptor);
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

DispatchRecorder::DispatchRecorder(HWND hwnd) : hwnd_(hwnd) {
  std::lock_guard lock(gMutex);
  gRecorded[hwnd] = Recorded{};
  gRecorded[hwnd].original =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
}

DispatchRecorder::~DispatchRecorder() {
  std::lock_guard lock(gMutex);
  if (IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gRecorded[hwnd_].original));
  gRecorded.erase(hwnd_);
}

bool DispatchRecorder::sync() {
  unsigned before;
  {
    std::lock_guard lock(gMutex);
    before = gRecorded[hwnd_].markersSeen;
  }
  if (!PostMessageW(hwnd_, kMarker, 0, 0)) return false;
  return WaitFor([&] {
    std::lock_guard lock(gMutex);
    return gRecorded[hwnd_].markersSeen > before;
  });
}

std::vector<MSG> DispatchRecorder::dispatched() const {
  std::lock_guard lock(gMutex);
  return gRecorded[hwnd_].messages;
}

RecordedWindow::RecordedWindow(const std::string& title) : window(MakeHidden(title)), hwnd(window->nativeHandle()) {
  if (hwnd) recorder = std::make_unique<DispatchRecorder>(hwnd);
}

HGLOBAL MakeDrop(const std::vector<std::string>& paths) {
  std::vector<Quor::WString> names;
  size_t bytes = sizeof(DROPFILES) + sizeof(WCHAR);
  for (const auto& path : paths) {
    names.push_back(Quor::Utf8ToWide(path));
    bytes += (names.back().size() + 1) * sizeof(WCHAR);
  }
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  if (!block) return nullptr;
  auto* base = static_cast<unsigned char*>(GlobalLock(block));
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(base, &header, sizeof(header));
  size_t at = sizeof(DROPFILES);
  for (const auto& name : names) {
    std::memcpy(base + at, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    at += (name.size() + 1) * sizeof(WCHAR);
  }
  GlobalUnlock(block);
  return block;
}

}  // namespace WindowTest

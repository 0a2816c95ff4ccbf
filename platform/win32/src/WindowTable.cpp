/*
 * Keeps window records by handle, with a second map leading from a device context to its window's
 * handle. One mutex guards both maps, and a window enters or leaves them under a single lock, so a
 * context that is found leads to a live record. The private lookups take no lock; withWindow and
 * withDc hold it around them.
 */
#include "WindowTable.h"

#include "ThreadQueues.h"
#include "WindowClasses.h"
#include "Win32Error.h"

namespace QuorWin32 {

WindowTable& WindowTable::instance() {
  // Never destroyed: threads may end (and destroy their windows) after
  // static destruction began.
  static WindowTable* table = new WindowTable;
  return *table;
}

HWND WindowTable::add(WindowRecord record) {
  auto entry = std::make_unique<WindowRecord>(std::move(record));
  std::lock_guard lock(mutex_);
  // The first window gets 0x10010 and 0x01010000, the second 0x10012 and 0x01010004.
  entry->hwnd = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 2;
  entry->dc = reinterpret_cast<HDC>(nextDc_);
  nextDc_ += 4;
  HWND hwnd = entry->hwnd;
  dcs_[entry->dc] = hwnd;
  windows_[hwnd] = std::move(entry);
  return hwnd;
}

WindowRecord& WindowTable::get(HWND hwnd) {
  auto found = windows_.find(hwnd);
  if (found == windows_.end()) Fail(ERROR_INVALID_WINDOW_HANDLE);
  return *found->second;
}

WindowRecord& WindowTable::getDc(HDC dc) {
  auto found = dcs_.find(dc);
  if (found == dcs_.end()) Fail(ERROR_INVALID_HANDLE);
  return get(found->second);
}

bool WindowTable::exists(HWND hwnd) const {
  std::lock_guard lock(mutex_);
  return windows_.count(hwnd) != 0;
}

bool WindowTable::remove(HWND hwnd) {
  std::unique_ptr<WindowRecord> gone;
  {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(hwnd);
    if (found == windows_.end()) return false;
    gone = std::move(found->second);
    windows_.erase(found);
    dcs_.erase(gone->dc);
  }
  // The record was moved out, so its fields stay readable after the lock is released.
  WindowClasses::instance().release(gone->className);
  if (auto queue = ThreadQueues::instance().find(gone->threadId)) queue->dropWindow(hwnd);
  return true;
}

void WindowTable::destroyThreadWindows(DWORD threadId) {
  std::vector<HWND> owned;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [hwnd, record] : windows_) {
      if (record->threadId == threadId) owned.push_back(hwnd);
    }
  }
  // remove takes the non-recursive mutex itself, so the handles are gathered first.
  for (HWND hwnd : owned) remove(hwnd);
}

}  // namespace QuorWin32

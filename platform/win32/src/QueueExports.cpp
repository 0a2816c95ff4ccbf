// Posting, getting and dispatching messages. A posted message goes to the
// queue of the thread that owns its window; GetMessageW takes the calling
// thread's messages for its windows and its thread messages.
#include <unistd.h>
#include <windows.h>

#include "ThreadQueues.h"
#include "WindowTable.h"
#include "Win32Error.h"

using namespace QuorWin32;

namespace {

MSG Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG out{};
  out.hwnd = hwnd;
  out.message = message;
  out.wParam = wParam;
  out.lParam = lParam;
  out.time = MessageTime();
  return out;
}

// A window filter must name an existing window (null and (HWND)-1 are the
// two filters that name none).
void CheckFilter(HWND hWnd) {
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !WindowTable::instance().exists(hWnd)) {
    Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
}

// The character of a key press without modifiers, or 0.
WCHAR CharacterOf(WPARAM key) {
  if (key >= 'A' && key <= 'Z') return static_cast<WCHAR>(key - 'A' + 'a');
  if ((key >= '0' && key <= '9') || key == VK_SPACE || key == VK_RETURN || key == VK_BACK || key == VK_ESCAPE) {
    return static_cast<WCHAR>(key);
  }
  return 0;
}

}  // namespace

extern "C" {

WINBASEAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    std::shared_ptr<MessageQueue> queue;
    if (!hWnd) {
      queue = ThreadQueues::instance().current();  // a thread message to the caller
    } else {
      DWORD owner = WindowTable::instance().withWindow(hWnd, [](WindowRecord& r) { return r.threadId; });
      queue = ThreadQueues::instance().find(owner);
      if (!queue) Fail(ERROR_INVALID_WINDOW_HANDLE);  // its thread is ending
    }
    queue->post(Message(hWnd, Msg, wParam, lParam));
    return TRUE;
  });
}

// The target thread must have a queue: it has called a message or window
// function (ERROR_INVALID_THREAD_ID otherwise, as on Windows).
WINBASEAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    auto queue = ThreadQueues::instance().find(idThread);
    if (!queue) Fail(ERROR_INVALID_THREAD_ID);
    queue->post(Message(nullptr, Msg, wParam, lParam));
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  return Guarded<BOOL>(-1, [&]() -> BOOL {
    if (!lpMsg) Fail(ERROR_INVALID_PARAMETER);
    CheckFilter(hWnd);
    ThreadQueues::instance().current()->take(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
  });
}

WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpMsg) Fail(ERROR_INVALID_PARAMETER);
    CheckFilter(hWnd);
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    return ThreadQueues::instance().current()->take(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove, false);
  });
}

// Key presses of character keys post the WM_CHAR that comes next; the
// result is nonzero for every key message, as on Windows.
WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpMsg) return FALSE;
    UINT m = lpMsg->message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
    WCHAR c = m == WM_KEYDOWN ? CharacterOf(lpMsg->wParam) : 0;
    if (c) ThreadQueues::instance().current()->postFront(Message(lpMsg->hwnd, WM_CHAR, c, lpMsg->lParam));
    return TRUE;
  });
}

// Only the owner thread dispatches to a window (ERROR_WINDOW_OF_OTHER_THREAD
// otherwise); a thread message has no procedure and gives 0.
WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    if (!lpMsg) Fail(ERROR_INVALID_PARAMETER);
    if (!lpMsg->hwnd) return 0;
    WNDPROC proc = WindowTable::instance().withWindow(lpMsg->hwnd, [](WindowRecord& r) {
      if (r.threadId != static_cast<DWORD>(::gettid())) Fail(ERROR_WINDOW_OF_OTHER_THREAD);
      return r.proc;
    });
    return proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  });
}

WINBASEAPI void WINAPI PostQuitMessage(int nExitCode) {
  Guarded<int>(0, [&]() -> int {
    ThreadQueues::instance().current()->postQuit(nExitCode);
    return 0;
  });
}

}  // extern "C"

// Window classes and windows. There is no display: a window is its record
// (rectangles, styles, data, visibility) and its procedure, which receives
// the messages that Windows would send it on its own thread.
#include <unistd.h>
#include <windows.h>

#include <algorithm>

#include "ThreadQueues.h"
#include "WindowClasses.h"
#include "WindowTable.h"
#include "Win32Error.h"

using namespace QuorWin32;

namespace {

// The frame of a window of these styles at 96 dots per inch, in the metrics
// that Windows 10 uses: a sizing frame of 8, a fixed dialog frame of 3, a
// thin border of 1, a caption of 23 and a menu bar of 20 pixels.
RECT FrameInsets(DWORD style, BOOL menu) {
  LONG frame = 0;
  if (style & WS_THICKFRAME) {
    frame = 8;
  } else if (style & WS_DLGFRAME) {
    frame = 3;
  } else if (style & WS_BORDER) {
    frame = 1;
  }
  RECT insets{frame, frame, frame, frame};
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += 23;
  if (menu) insets.top += 20;
  return insets;
}

// Where a window without a position goes, and its outer size without one.
constexpr LONG kDefaultX = 26, kDefaultY = 26, kDefaultWidth = 1024, kDefaultHeight = 768;
// The smallest outer size of a top-level window with a caption or a sizing
// frame (Windows 10's minimum tracking size); smaller requests grow to it.
constexpr LONG kMinTrackWidth = 136, kMinTrackHeight = 39;

// The calling thread must own the window.
void RequireOwner(const WindowRecord& record) {
  if (record.threadId != static_cast<DWORD>(::gettid())) Fail(ERROR_ACCESS_DENIED);
}

WNDPROC ProcOf(HWND hwnd) {
  return WindowTable::instance().withWindow(hwnd, [](WindowRecord& r) { return r.proc; });
}

// Sends a message on the owner's thread: a direct call of the procedure.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ProcOf(hwnd)(hwnd, message, wParam, lParam);
}

// WM_DESTROY and WM_NCDESTROY, then the window is gone.
void Destroy(HWND hwnd) {
  bool again = WindowTable::instance().withWindow(hwnd, [](WindowRecord& r) {
    RequireOwner(r);
    bool was = r.destroying;
    r.destroying = true;
    return was;
  });
  if (again) return;  // DestroyWindow from inside its own destruction
  Send(hwnd, WM_DESTROY, 0, 0);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  WindowTable::instance().remove(hwnd);
}

}  // namespace

extern "C" {

WINBASEAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  return Guarded<ATOM>(0, [&]() -> ATOM {
    if (!lpwcx) Fail(ERROR_INVALID_PARAMETER);
    return WindowClasses::instance().add(*lpwcx);
  });
}

WINBASEAPI BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    auto& classes = WindowClasses::instance();
    classes.remove(classes.NameOf(lpClassName));
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpwcx) Fail(ERROR_INVALID_PARAMETER);
    auto& classes = WindowClasses::instance();
    auto found = classes.find(classes.NameOf(lpszClass));
    if (!found) Fail(ERROR_CLASS_DOES_NOT_EXIST);
    *lpwcx = *found;
    lpwcx->lpszClassName = lpszClass;
    return TRUE;
  });
}

// The system cursors (IDC_ARROW and its kin) from no module; there are no
// cursor resources in modules here.
WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  return Guarded<HCURSOR>(nullptr, [&]() -> HCURSOR {
    auto id = reinterpret_cast<ULONG_PTR>(lpCursorName);
    bool system = !hInstance && IS_INTRESOURCE(lpCursorName) &&
                  ((id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651));
    if (!system) Fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    return reinterpret_cast<HCURSOR>(0x10000 + id);
  });
}

WINBASEAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam) {
  return Guarded<HWND>(nullptr, [&]() -> HWND {
    if (hWndParent && !WindowTable::instance().exists(hWndParent)) Fail(ERROR_INVALID_WINDOW_HANDLE);
    auto& classes = WindowClasses::instance();
    WideString className = classes.NameOf(lpClassName);
    // The thread gets its queue first: its end destroys the window.
    ThreadQueues::instance().current();
    WNDCLASSEXW windowClass = classes.retain(className);

    WindowRecord record;
    record.threadId = static_cast<DWORD>(::gettid());
    record.className = className;
    record.proc = windowClass.lpfnWndProc;
    record.style = dwStyle;
    record.exStyle = dwExStyle;
    LONG x = X == CW_USEDEFAULT ? kDefaultX : X;
    LONG y = X == CW_USEDEFAULT ? kDefaultY : Y;
    LONG width = nWidth == CW_USEDEFAULT ? kDefaultWidth : (nWidth < 0 ? 0 : nWidth);
    LONG height = nWidth == CW_USEDEFAULT ? kDefaultHeight : (nHeight < 0 ? 0 : nHeight);
    if (!(dwStyle & WS_CHILD) && (dwStyle & (WS_CAPTION | WS_THICKFRAME))) {
      width = std::max(width, kMinTrackWidth);
      height = std::max(height, kMinTrackHeight);
    }
    record.rect = RECT{x, y, x + width, y + height};
    RECT insets = FrameInsets(dwStyle, hMenu != nullptr);
    record.clientWidth = std::max<LONG>(0, width - insets.left - insets.right);
    record.clientHeight = std::max<LONG>(0, height - insets.top - insets.bottom);
    HWND hwnd = WindowTable::instance().add(std::move(record));

    WideString title = lpWindowName ? WideString(lpWindowName, WideLength(lpWindowName)) : WideString();
    CREATESTRUCTW create{lpParam, hInstance, hMenu, hWndParent, static_cast<int>(height), static_cast<int>(width),
                         static_cast<int>(y), static_cast<int>(x), static_cast<LONG>(dwStyle), title.c_str(),
                         lpClassName, dwExStyle};
    auto createParam = reinterpret_cast<LPARAM>(&create);
    if (!Send(hwnd, WM_NCCREATE, 0, createParam)) {
      // Refused: the window goes with its last message, and the call fails
      // with whatever error the procedure left.
      Send(hwnd, WM_NCDESTROY, 0, 0);
      WindowTable::instance().remove(hwnd);
      return nullptr;
    }
    if (Send(hwnd, WM_CREATE, 0, createParam) == -1) {
      Destroy(hwnd);
      return nullptr;
    }
    return hwnd;
  });
}

WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    Destroy(hWnd);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd) { return WindowTable::instance().exists(hWnd) ? TRUE : FALSE; }

WINBASEAPI BOOL WINAPI IsWindowVisible(HWND hWnd) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    return WindowTable::instance().withWindow(hWnd, [](WindowRecord& r) { return (r.style & WS_VISIBLE) != 0; });
  });
}

// The result is whether the window was visible before.
WINBASEAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (nCmdShow < SW_HIDE || nCmdShow > SW_MAX) Fail(ERROR_INVALID_PARAMETER);
    return WindowTable::instance().withWindow(hWnd, [&](WindowRecord& r) {
      BOOL was = (r.style & WS_VISIBLE) ? TRUE : FALSE;
      if (nCmdShow == SW_HIDE) {
        r.style &= ~static_cast<DWORD>(WS_VISIBLE);
      } else {
        r.style |= WS_VISIBLE;
      }
      return was;
    });
  });
}

// Nothing is ever invalid without a display, so there is no WM_PAINT to send.
WINBASEAPI BOOL WINAPI UpdateWindow(HWND hWnd) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    WindowTable::instance().withWindow(hWnd, [](WindowRecord&) { return 0; });
    return TRUE;
  });
}

WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  return Guarded<DWORD>(0, [&]() -> DWORD {
    DWORD thread = WindowTable::instance().withWindow(hWnd, [](WindowRecord& r) { return r.threadId; });
    if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(::getpid());
    return thread;
  });
}

// A procedure taken from GWLP_WNDPROC is always a plain function here.
WINBASEAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    if (!lpPrevWndFunc) Fail(ERROR_INVALID_PARAMETER);
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
  });
}

WINBASEAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    switch (Msg) {
      case WM_NCCREATE:
        return TRUE;
      case WM_CLOSE:
        Destroy(hWnd);
        return 0;
      default:
        return 0;
    }
  });
}

// Like Windows, a success leaves the last error as it was: a caller tells a
// previous value of 0 from a failure by clearing the error first.
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  return Guarded<LONG_PTR>(0, [&]() -> LONG_PTR {
    return WindowTable::instance().withWindow(hWnd, [&](WindowRecord& r) -> LONG_PTR {
      switch (nIndex) {
        case GWLP_USERDATA: return r.userData;
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(r.proc);
        case GWL_STYLE: return static_cast<LONG>(r.style);
        case GWL_EXSTYLE: return static_cast<LONG>(r.exStyle);
        default: Fail(ERROR_INVALID_INDEX);
      }
    });
  });
}

WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return Guarded<LONG_PTR>(0, [&]() -> LONG_PTR {
    return WindowTable::instance().withWindow(hWnd, [&](WindowRecord& r) -> LONG_PTR {
      LONG_PTR previous = 0;
      switch (nIndex) {
        case GWLP_USERDATA:
          previous = r.userData;
          r.userData = dwNewLong;
          return previous;
        case GWLP_WNDPROC:
          if (!dwNewLong) Fail(ERROR_INVALID_PARAMETER);
          previous = reinterpret_cast<LONG_PTR>(r.proc);
          r.proc = reinterpret_cast<WNDPROC>(dwNewLong);
          return previous;
        case GWL_STYLE:
          previous = static_cast<LONG>(r.style);
          r.style = static_cast<DWORD>(dwNewLong);
          return previous;
        case GWL_EXSTYLE:
          previous = static_cast<LONG>(r.exStyle);
          r.exStyle = static_cast<DWORD>(dwNewLong);
          return previous;
        default:
          Fail(ERROR_INVALID_INDEX);
      }
    });
  });
}

WINBASEAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpRect) Fail(ERROR_INVALID_PARAMETER);
    *lpRect = WindowTable::instance().withWindow(
        hWnd, [](WindowRecord& r) { return RECT{0, 0, r.clientWidth, r.clientHeight}; });
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpRect) Fail(ERROR_INVALID_PARAMETER);
    *lpRect = WindowTable::instance().withWindow(hWnd, [](WindowRecord& r) { return r.rect; });
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpRect) Fail(ERROR_INVALID_PARAMETER);
    RECT insets = FrameInsets(dwStyle, bMenu);
    lpRect->left -= insets.left;
    lpRect->top -= insets.top;
    lpRect->right += insets.right;
    lpRect->bottom += insets.bottom;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

}  // extern "C"

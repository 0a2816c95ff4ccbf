// Events and waiting.
#include <windows.h>

#include <atomic>

#include "AccessRights.h"
#include "EventObject.h"
#include "HandleTable.h"
#include "ObjectLayout.h"
#include "ObjectName.h"
#include "SecurityDescriptor.h"
#include "Win32Error.h"

using namespace QuorWin32;

namespace {

// Looks up an event handle and demands every bit of the right. The returned reference keeps the
// event and its word alive while the caller uses them, even if the handle is closed meanwhile.
std::shared_ptr<EventObject> Event(HANDLE handle, DWORD right) {
  auto event = HandleTable::instance().get<EventObject>(handle, ObjectKind::Event);
  if ((event->access() & right) != right) Fail(ERROR_ACCESS_DENIED);
  return event;
}

}  // namespace

extern "C" {

WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName) {
  return Guarded<HANDLE>(nullptr, [&]() -> HANDLE {
    const auto mode = ModeFor(lpEventAttributes, ObjectClass::Event);
    const auto name = ObjectName(lpName);
    if (!name) {
      // An unnamed event has no shared record, so it can never be reported as already existing.
      HANDLE handle = HandleTable::instance().add(
          std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE, EVENT_ALL_ACCESS));
      SetError(ERROR_SUCCESS);
      return handle;
    }
    // The reset type travels as bit 0 of the flags, where EventObject's constructor reads it back.
    auto created = SharedObject::create(*name, SharedKind::Event, 0, bManualReset ? 1u : 0u, mode,
                                        bInitialState ? kEventSignalled : 0u);
    // An existing event keeps its own type and state, as on Windows.
    HANDLE handle = HandleTable::instance().add(std::make_shared<EventObject>(std::move(created.object), EVENT_ALL_ACCESS));
    // Set last, after the handle is added, because a valid handle alone does not tell the caller
    // whether the event was new.
    SetError(created.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
  });
}

WINBASEAPI HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  (void)bInheritHandle;  // no handle inheritance across exec here
  return Guarded<HANDLE>(nullptr, [&]() -> HANDLE {
    // Mapped before the name is looked up, so a bad mask fails whether or not the event exists.
    const DWORD access = EventAccess(dwDesiredAccess);
    const auto name = ObjectName(lpName);
    if (!name) Fail(ERROR_INVALID_PARAMETER);
    auto shared = SharedObject::open(*name, SharedKind::Event, true);
    return HandleTable::instance().add(std::make_shared<EventObject>(std::move(shared), access));
  });
}

WINBASEAPI BOOL WINAPI SetEvent(HANDLE hEvent) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    Event(hEvent, EVENT_MODIFY_STATE)->word().set();
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ResetEvent(HANDLE hEvent) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    // Clears only the signalled bit; releases already handed to blocked waiters still stand.
    Event(hEvent, EVENT_MODIFY_STATE)->word().reset();
    return TRUE;
  });
}

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return Guarded<DWORD>(WAIT_FAILED, [&]() -> DWORD {
    // Only events are waitable here; the reference keeps the event alive
    // even if another thread closes the handle during the wait.
    auto event = Event(hHandle, SYNCHRONIZE);
    DWORD result = event->word().wait(dwMilliseconds);
    // The wait reports failure when the word's waiter count is full and no dead waiter could be
    // reaped.
    if (result == WAIT_FAILED) Fail(ERROR_NOT_ENOUGH_MEMORY);
    return result;
  });
}

}  // extern "C"

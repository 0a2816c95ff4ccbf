// An event handle: a named event's shared record or an unnamed one's own.
#pragma once

#include <windows.h>

#include <memory>

#include "EventWord.h"
#include "KernelObject.h"
#include "SharedObject.h"

namespace QuorWin32 {

class EventObject final : public KernelObject {
 public:
  // A named event: the word lives in the shared object's header page.
  EventObject(std::shared_ptr<SharedObject> shared, DWORD access);
  // An unnamed event of this process.
  EventObject(bool manualReset, bool initialState, DWORD access);

  ObjectKind kind() const noexcept override { return ObjectKind::Event; }
  EventWord word() const noexcept { return EventWord(word_, manual_, slots_.get()); }
  DWORD access() const noexcept { return access_; }

 private:
  std::shared_ptr<SharedObject> shared_;
  std::unique_ptr<WaiterSlots> slots_;  // after shared_: released before its descriptor
  std::unique_ptr<uint32_t> own_;
  uint32_t* word_;
  bool manual_;
  DWORD access_;
};

}  // namespace QuorWin32

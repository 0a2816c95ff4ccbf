/*
 * Sets up the word an event handle works on, either inside a shared page or on this process's
 * heap.
 */
#include "EventObject.h"

#include "ObjectLayout.h"

namespace QuorWin32 {

EventObject::EventObject(std::shared_ptr<SharedObject> shared, DWORD access)
    : shared_(std::move(shared)),
      word_(reinterpret_cast<uint32_t*>(shared_->page() + kEventRecordOffset)),
      manual_((shared_->flags() & 1) != 0),
      access_(access) {
  // Built in the body because slots_ is declared before word_ and manual_, which it needs
  // initialised.
  slots_ = std::make_unique<WaiterSlots>(shared_->page(), shared_->fd(), word_, manual_);
}

EventObject::EventObject(bool manualReset, bool initialState, DWORD access)
    : own_(std::make_unique<uint32_t>(initialState ? kEventSignalled : 0)),
      word_(own_.get()),
      manual_(manualReset),
      access_(access) {}

}  // namespace QuorWin32

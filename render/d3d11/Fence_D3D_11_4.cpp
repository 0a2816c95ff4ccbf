/*
 * Has the GPU signal a fence value behind the submitted work and turns that into a kernel event,
 * on which wait() blocks without using the context.
 */
#include "render/d3d11/Fence_D3D_11_4.h"

#include "common/errors/SystemErrorText.h"
#include "common/errors/ThrowStream.h"
#include "common/platform/Handles.h"
#include "render/d3d11/HResultCheck.h"

namespace Quor {

Fence_D3D_11_4::Fence_D3D_11_4(std::shared_ptr<IRenderingBackend> backend, ComPtr<ID3D11Device> device,
                               ComPtr<ID3D11DeviceContext> context, const ComPtr<ID3D11Device5>& device5,
                               const ComPtr<ID3D11DeviceContext4>& context4)
    : IFence(std::move(backend), true), Base_D3D(std::move(device), std::move(context)) {
  CheckHResult(
      device5->CreateFence(0, D3D11_FENCE_FLAG_NONE, __uuidof(ID3D11Fence), reinterpret_cast<void**>(fence_.put())),
      "CreateFence");
  // The event resets itself when a wait succeeds, so one wait uses up the signal; a second wait()
  // on the same fence would block for good.
  event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event_ == nullptr) (ThrowStream("Unable to create handle ") << SystemErrorText(GetLastError())).raise();
  // The destructor does not run when a constructor throws, so the raw handle must be closed here;
  // fence_ releases itself.
  try {
    CheckHResult(context4->Signal(fence_.get(), 1), "Signal");
    // The fence starts at 0 and the GPU raises it to 1. If it is there already, the event is set
    // at once, so no signal is missed.
    CheckHResult(fence_->SetEventOnCompletion(1, event_), "SetEventOnCompletion");
    // The wait has no time-out: the signal must reach the GPU.
    context4->Flush();
  } catch (...) {
    CloseHandleChecked(event_);
    throw;
  }
}

Fence_D3D_11_4::~Fence_D3D_11_4() { CloseHandleChecked(event_); }

void Fence_D3D_11_4::wait() {
  const DWORD result = WaitForSingleObject(event_, INFINITE);
  if (result != WAIT_OBJECT_0) (ThrowStream("WaitForSingleObject returned  ") << result).raise();
}

}  // namespace Quor

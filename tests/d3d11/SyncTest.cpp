// Fences that set real Win32 events, and event queries that stay pending
// until the work before them has been submitted.
#include <windows.h>

#include <atomic>
#include <thread>

#include "D3D11TestSupport.h"

namespace {

using namespace QuorD3D11Test;

// Both newer interfaces are queried from the device and context that CreateDevice puts in d, so a
// Signal through context4 and a Flush through d.context act on the same context.
struct Devices11_4 {
  DeviceAndContext d;
  ComPtr<ID3D11Device5> device5;
  ComPtr<ID3D11DeviceContext4> context4;
  void create() {
    CreateDevice(d);
    ASSERT_EQ(d.device->QueryInterface(IID_PPV_ARGS(device5.put())), S_OK);
    ASSERT_EQ(d.context->QueryInterface(IID_PPV_ARGS(context4.put())), S_OK);
  }
};

TEST(Sync, FenceSetsItsWin32EventWhenSignalled) {
  Devices11_4 f;
  f.create();
  ComPtr<ID3D11Fence> fence;
  ASSERT_EQ(f.device5->CreateFence(0, D3D11_FENCE_FLAG_NONE, IID_PPV_ARGS(fence.put())), S_OK);
  EXPECT_EQ(fence->GetCompletedValue(), 0u);
  // Auto-reset and initially unset: each successful wait consumes the set state, so one event
  // serves all three registrations and a later timeout proves that nothing has set it again.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);

  // Registered before the signal: set when the signal is submitted, at the
  // context's next flush, not before.
  ASSERT_EQ(fence->SetEventOnCompletion(1, event), S_OK);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  ASSERT_EQ(f.context4->Signal(fence.get(), 1), S_OK);
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT) << "a signal nobody flushed";
  EXPECT_EQ(fence->GetCompletedValue(), 0u);
  f.d.context->Flush();
  EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(fence->GetCompletedValue(), 1u);

  // Registered for a value already reached: set at once.
  ASSERT_EQ(fence->SetEventOnCompletion(1, event), S_OK);
  // The zero timeout shows that the event was set before SetEventOnCompletion returned. This wait
  // also resets the event, which the timeout check for value 3 relies on.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);

  // A later value is not reached by an earlier signal.
  ASSERT_EQ(fence->SetEventOnCompletion(3, event), S_OK);
  ASSERT_EQ(f.context4->Signal(fence.get(), 2), S_OK);
  f.d.context->Flush();
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  ASSERT_EQ(f.context4->Signal(fence.get(), 3), S_OK);
  // Any flush submits it: a GetData that may flush does too.
  const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
  ComPtr<ID3D11Query> query;
  ASSERT_EQ(f.d.device->CreateQuery(&desc, query.put()), S_OK);
  f.d.context->End(query.get());
  // Flags of 0 leave out DONOTFLUSH, so this call may submit the queued Signal of 3 together with
  // the End after it. A null pointer with size 0 asks for the status only.
  EXPECT_EQ(f.d.context->GetData(query.get(), nullptr, 0, 0), S_OK);
  EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(f.context4->Wait(fence.get(), 3), S_OK);
  EXPECT_EQ(f.context4->Signal(nullptr, 1), E_INVALIDARG);
  EXPECT_TRUE(CloseHandle(event));
}

TEST(Sync, FenceWithoutAnEventBlocksUntilTheValueIsSignalled) {
  Devices11_4 f;
  f.create();
  ComPtr<ID3D11Fence> fence;
  // Starting at 5 lets the null-event call below return at once; with a lower start it would block
  // this thread, which is the only one that signals.
  ASSERT_EQ(f.device5->CreateFence(5, D3D11_FENCE_FLAG_NONE, IID_PPV_ARGS(fence.put())), S_OK);
  EXPECT_EQ(fence->SetEventOnCompletion(5, nullptr), S_OK) << "the initial value counts as reached";
  std::atomic<bool> returned{false};
  // With a null event the call blocks its caller until the value is reached, so it runs on a
  // second thread while this one stays free to Signal and Flush. The lambda captures locals by
  // reference, so the join must come before they go out of scope.
  std::thread waiter([&] {
    EXPECT_EQ(fence->SetEventOnCompletion(6, nullptr), S_OK);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned);
  ASSERT_EQ(f.context4->Signal(fence.get(), 6), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned) << "the signal was not flushed";
  f.d.context->Flush();
  waiter.join();
  EXPECT_TRUE(returned);
}

TEST(Sync, CreateFenceChecksItsArguments) {
  Devices11_4 f;
  f.create();
  // Starts as a non-null pointer, its own address, so that the null check below proves the failed
  // call cleared it.
  void* out = &out;
  EXPECT_EQ(f.device5->CreateFence(0, D3D11_FENCE_FLAG_NONE, __uuidof(ID3D11Texture2D), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(f.device5->CreateFence(0, D3D11_FENCE_FLAG_NONE, __uuidof(ID3D11Fence), nullptr), E_POINTER);
  EXPECT_EQ(f.device5->CreateFence(0, static_cast<D3D11_FENCE_FLAG>(0x100), __uuidof(ID3D11Fence), &out),
            E_INVALIDARG);
}

TEST(Sync, EventQueryIsPendingUntilTheContextIsFlushed) {
  DeviceAndContext d;
  CreateDevice(d);
  const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
  ComPtr<ID3D11Query> query;
  ASSERT_EQ(d.device->CreateQuery(&desc, query.put()), S_OK);
  EXPECT_EQ(query->GetDataSize(), sizeof(BOOL));
  // A query that was never ended is an error, distinct from the S_FALSE of one that is pending.
  EXPECT_EQ(d.context->GetData(query.get(), nullptr, 0, 0), DXGI_ERROR_INVALID_CALL) << "never issued";

  d.context->End(query.get());
  // Asked twice because polling with DONOTFLUSH must not itself submit the End, however often it
  // is repeated.
  EXPECT_EQ(d.context->GetData(query.get(), nullptr, 0, D3D11_ASYNC_GETDATA_DONOTFLUSH), S_FALSE);
  EXPECT_EQ(d.context->GetData(query.get(), nullptr, 0, D3D11_ASYNC_GETDATA_DONOTFLUSH), S_FALSE);
  d.context->Flush();
  BOOL done = FALSE;
  EXPECT_EQ(d.context->GetData(query.get(), &done, sizeof done, D3D11_ASYNC_GETDATA_DONOTFLUSH), S_OK);
  EXPECT_EQ(done, TRUE);

  // Issued again: pending again; a GetData that may flush completes it.
  d.context->End(query.get());
  EXPECT_EQ(d.context->GetData(query.get(), nullptr, 0, D3D11_ASYNC_GETDATA_DONOTFLUSH), S_FALSE);
  EXPECT_EQ(d.context->GetData(query.get(), nullptr, 0, 0), S_OK);

  // The query has already completed, so only the size can be at fault: 1 byte where GetDataSize
  // gives sizeof(BOOL), which is 4.
  EXPECT_EQ(d.context->GetData(query.get(), &done, 1, 0), E_INVALIDARG) << "wrong data size";
  EXPECT_EQ(d.context->GetData(nullptr, nullptr, 0, 0), E_INVALIDARG);
}

// The module's fence without 11.4: End, Flush, then poll.
TEST(Sync, EndFlushPollCompletes) {
  DeviceAndContext d;
  CreateDevice(d);
  const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
  ComPtr<ID3D11Query> query;
  ASSERT_EQ(d.device->CreateQuery(&desc, query.put()), S_OK);
  d.context->End(query.get());
  d.context->Flush();
  // Bounds the loop: the 1000th S_FALSE ends it with hr still S_FALSE, so a query that never
  // completes fails the check below instead of hanging the test. Success or an error code ends it
  // at once.
  int polls = 0;
  HRESULT hr;
  while ((hr = d.context->GetData(query.get(), nullptr, 0, 0)) == S_FALSE && ++polls < 1000) std::this_thread::yield();
  EXPECT_EQ(hr, S_OK);
}

}  // namespace

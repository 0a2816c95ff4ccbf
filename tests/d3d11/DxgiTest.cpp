// The DXGI factory, its one adapter, and the adapter LUID options.
#include <stdlib.h>

#include "D3D11TestSupport.h"

namespace {

using namespace QuorD3D11Test;

// Tests that the factory lists a single adapter without outputs, that QUOR_D3D11_ADAPTER_LUID sets
// the adapter's LUID, and that a device made on an adapter reports that adapter. The LUID cases
// change the variable first and then build a new factory, so each lookup runs under the new
// setting. The variable belongs to the whole process, so the tests that set it clear it when they
// end.
LUID FirstAdapterLuid() {
  ComPtr<IDXGIFactory1> factory;
  EXPECT_EQ(CreateDXGIFactory1(IID_PPV_ARGS(factory.put())), S_OK);
  ComPtr<IDXGIAdapter> adapter;
  EXPECT_EQ(factory->EnumAdapters(0, adapter.put()), S_OK);
  DXGI_ADAPTER_DESC desc{};
  EXPECT_EQ(adapter->GetDesc(&desc), S_OK);
  return desc.AdapterLuid;
}

TEST(Dxgi, OneAdapterThenNotFound) {
  ComPtr<IDXGIFactory1> factory;
  ASSERT_EQ(CreateDXGIFactory1(IID_PPV_ARGS(factory.put())), S_OK);
  ComPtr<IDXGIAdapter> adapter;
  ASSERT_EQ(factory->EnumAdapters(0, adapter.put()), S_OK);
  ComPtr<IDXGIAdapter> second;
  // Callers count the index up until they get this code, so it has to come right after the last
  // adapter.
  EXPECT_EQ(factory->EnumAdapters(1, second.put()), DXGI_ERROR_NOT_FOUND);
  EXPECT_FALSE(second);
  // Index 0 is valid, so the error comes from the null out-pointer; DXGI answers it with its own
  // code, not E_POINTER.
  EXPECT_EQ(factory->EnumAdapters(0, nullptr), DXGI_ERROR_INVALID_CALL);
  ComPtr<IDXGIAdapter1> adapter1;
  EXPECT_EQ(factory->EnumAdapters1(0, adapter1.put()), S_OK);
  DXGI_ADAPTER_DESC1 desc1{};
  EXPECT_EQ(adapter1->GetDesc1(&desc1), S_OK);
  EXPECT_NE(desc1.Description[0], 0) << "the adapter has a name";
  ComPtr<IDXGIFactory> parent;
  EXPECT_EQ(adapter->GetParent(IID_PPV_ARGS(parent.put())), S_OK);
  ComPtr<IDXGIOutput> output;
  EXPECT_EQ(adapter->EnumOutputs(0, output.put()), DXGI_ERROR_NOT_FOUND) << "headless";
  // Starts non-null to show that the refused call clears it.
  void* out = &out;
  EXPECT_EQ(CreateDXGIFactory1(__uuidof(ID3D11Device), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(Dxgi, AdapterLuidIsTheDefaultOrWhatTheEnvironmentSays) {
  // The text is high:low, each part decimal or 0x hex, and the high part may be negative: -1:0x10
  // gives high -1 and low 16. Text that does not parse gives the whole default, so 1: does not
  // keep its high part 1. 4294967295 is the largest low part; one more is rejected, not wrapped to
  // 0.
  const struct {
    const char* value;  // null: unset
    DWORD low;
    LONG high;
  } cases[] = {
      {nullptr, 0x51570001u, 0},
      {"0:7", 7, 0},
      {"-1:0x10", 0x10, -1},
      {"0x7fffffff:4294967295", 0xFFFFFFFFu, 0x7FFFFFFF},
      {"garbage", 0x51570001u, 0},
      {"1:", 0x51570001u, 0},
      {"1:4294967296", 0x51570001u, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      setenv("QUOR_D3D11_ADAPTER_LUID", c.value, 1);
    } else {
      unsetenv("QUOR_D3D11_ADAPTER_LUID");
    }
    const LUID luid = FirstAdapterLuid();
    EXPECT_EQ(luid.LowPart, c.low);
    EXPECT_EQ(luid.HighPart, c.high);
  }
  unsetenv("QUOR_D3D11_ADAPTER_LUID");
}

// The module's adapter lookup: the LUID found through EnumAdapters equals the
// one the device reports through IDXGIDevice::GetAdapter, and a device made
// on that adapter runs on it.
TEST(Dxgi, DeviceOnAnAdapterReportsThatAdapter) {
  // Differs from the default in both halves, so a device that reported the default adapter would
  // be noticed.
  setenv("QUOR_D3D11_ADAPTER_LUID", "3:9", 1);
  ComPtr<IDXGIFactory1> factory;
  ASSERT_EQ(CreateDXGIFactory1(IID_PPV_ARGS(factory.put())), S_OK);
  ComPtr<IDXGIAdapter> adapter;
  ASSERT_EQ(factory->EnumAdapters(0, adapter.put()), S_OK);
  ComPtr<ID3D11Device> device;
  EXPECT_EQ(D3D11CreateDevice(adapter.get(), D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              device.put(), nullptr, nullptr),
            E_INVALIDARG)
      << "an adapter needs D3D_DRIVER_TYPE_UNKNOWN";
  // With an adapter given, the driver type must be UNKNOWN; without one, UNKNOWN is itself an
  // error.
  ASSERT_EQ(D3D11CreateDevice(adapter.get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              device.put(), nullptr, nullptr),
            S_OK);
  ComPtr<IDXGIDevice> dxgi;
  ASSERT_EQ(device->QueryInterface(IID_PPV_ARGS(dxgi.put())), S_OK);
  ComPtr<IDXGIAdapter> used;
  ASSERT_EQ(dxgi->GetAdapter(used.put()), S_OK);
  // Compares pointers: the device returns the very adapter object it was created on, not another
  // with the same description.
  EXPECT_EQ(used.get(), adapter.get());
  DXGI_ADAPTER_DESC desc{};
  ASSERT_EQ(used->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.AdapterLuid.LowPart, 9u);
  EXPECT_EQ(desc.AdapterLuid.HighPart, 3);
  unsetenv("QUOR_D3D11_ADAPTER_LUID");
}

}  // namespace

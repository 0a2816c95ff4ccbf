// Device creation, QueryInterface, reference counts and lifetimes, and the
// 11.4 switch.
#include <dirent.h>
#include <stdlib.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "D3D11TestSupport.h"

namespace {

using namespace QuorD3D11Test;

// Tests creating a device and the COM rules around it: which creation arguments are accepted,
// which interfaces the objects answer to, how reference counts move, and when memory is really
// freed. The lifetime tests go by the number Release returns, by RefCount, and by names in
// /dev/shm that show from outside whether a shared texture still exists. Two tests release or
// create objects from several threads, and rely on the sanitizers for what the assertions cannot
// see. The 11.4 test changes the environment of the whole process, so it clears its variable at
// the end.
TEST(Device, CreationArgumentsAreCheckedAsDirect3DChecksThem) {
  const D3D_FEATURE_LEVEL only12[] = {D3D_FEATURE_LEVEL_12_0};
  const D3D_FEATURE_LEVEL bogus[] = {static_cast<D3D_FEATURE_LEVEL>(0x1234)};
  // The list is in order of preference, not sorted: 12_1 is passed over, then 10_1 is taken
  // although the higher 11_0 follows it.
  const D3D_FEATURE_LEVEL mixed[] = {D3D_FEATURE_LEVEL_12_1, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_11_0};
  struct Case {
    const char* what;
    D3D_DRIVER_TYPE type;
    const D3D_FEATURE_LEVEL* levels;
    UINT count;
    UINT sdk;
    HRESULT expected;
    D3D_FEATURE_LEVEL level;
  } cases[] = {
      {"default list", D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D11_SDK_VERSION, S_OK, D3D_FEATURE_LEVEL_11_0},
      {"first offered level", D3D_DRIVER_TYPE_HARDWARE, mixed, 3, D3D11_SDK_VERSION, S_OK, D3D_FEATURE_LEVEL_10_1},
      {"warp", D3D_DRIVER_TYPE_WARP, nullptr, 0, D3D11_SDK_VERSION, S_OK, D3D_FEATURE_LEVEL_11_0},
      {"wrong SDK version", D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, 6, E_INVALIDARG, D3D_FEATURE_LEVEL_9_1},
      {"unknown type without adapter", D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, D3D11_SDK_VERSION, E_INVALIDARG,
       D3D_FEATURE_LEVEL_9_1},
      {"software without module", D3D_DRIVER_TYPE_SOFTWARE, nullptr, 0, D3D11_SDK_VERSION, E_INVALIDARG,
       D3D_FEATURE_LEVEL_9_1},
      {"no level offered", D3D_DRIVER_TYPE_HARDWARE, only12, 1, D3D11_SDK_VERSION, E_INVALIDARG, D3D_FEATURE_LEVEL_9_1},
      {"unknown level", D3D_DRIVER_TYPE_HARDWARE, bogus, 1, D3D11_SDK_VERSION, E_INVALIDARG, D3D_FEATURE_LEVEL_9_1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    // No successful row expects 9_1, so a success must have written the level. The failing rows do
    // expect it, so a failed call must not leave any other value here.
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_9_1;
    EXPECT_EQ(D3D11CreateDevice(nullptr, c.type, nullptr, 0, c.levels, c.count, c.sdk, device.put(), &level,
                                context.put()),
              c.expected);
    EXPECT_EQ(level, c.level);
    // A failed call must leave both out-pointers empty, and a successful one must fill both.
    EXPECT_EQ(static_cast<bool>(device), c.expected == S_OK);
    EXPECT_EQ(static_cast<bool>(context), c.expected == S_OK);
    if (device) {
      EXPECT_EQ(device->GetFeatureLevel(), c.level);
    }
  }
  // Neither out-pointer: the arguments are checked and S_FALSE says so.
  EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, nullptr,
                              nullptr, nullptr),
            S_FALSE);
}

TEST(Device, QueryInterfaceAnswersItsInterfacesAndRefusesOthers) {
  DeviceAndContext d;
  CreateDevice(d);
  // COM identifies an object by its IUnknown pointer. Pointers to its other interfaces may differ
  // from one another, so the loop below goes from each interface back to IUnknown and compares
  // only those.
  ComPtr<IUnknown> identity;
  ASSERT_EQ(d.device->QueryInterface(__uuidof(IUnknown), identity.putVoid()), S_OK);
  const IID deviceInterfaces[] = {__uuidof(ID3D11Device),  __uuidof(ID3D11Device1), __uuidof(ID3D11Device2),
                                  __uuidof(ID3D11Device3), __uuidof(ID3D11Device4), __uuidof(ID3D11Device5),
                                  __uuidof(IDXGIDevice),   __uuidof(IDXGIDevice1),  __uuidof(IDXGIObject)};
  for (const IID& iid : deviceInterfaces) {
    ComPtr<IUnknown> face;
    // This asserts rather than expects, because face is dereferenced two lines further on.
    ASSERT_EQ(d.device->QueryInterface(iid, face.putVoid()), S_OK);
    ComPtr<IUnknown> back;
    ASSERT_EQ(face->QueryInterface(__uuidof(IUnknown), back.putVoid()), S_OK);
    EXPECT_EQ(back.get(), identity.get()) << "one object, one IUnknown";
  }
  // The DXGI face really is the DXGI interface: its methods work.
  ComPtr<IDXGIDevice> dxgi;
  ASSERT_EQ(d.device->QueryInterface(IID_PPV_ARGS(dxgi.put())), S_OK);
  ComPtr<IDXGIAdapter> adapter;
  EXPECT_EQ(dxgi->GetAdapter(adapter.put()), S_OK);
  EXPECT_TRUE(adapter);

  // The first three are real interfaces that belong to objects related to the device, not to the
  // device itself; the last IID is made up.
  const IID refused[] = {__uuidof(ID3D11Texture2D), __uuidof(IDXGIFactory), __uuidof(ID3D11DeviceContext),
                         IID{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}}};
  for (const IID& iid : refused) {
    // A refused query must also null the out-pointer. Starting from a non-null value makes a call
    // that leaves it alone show up.
    void* out = &out;  // anything but null
    EXPECT_EQ(d.device->QueryInterface(iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  // The interface is one the device supports, so the error can only come from the null
  // out-pointer.
  EXPECT_EQ(d.device->QueryInterface(__uuidof(ID3D11Device), nullptr), E_POINTER);

  ComPtr<ID3D11Texture2D> texture;
  const D3D11_TEXTURE2D_DESC desc = TextureDesc(4, 4);
  ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
  // One texture answers for its Direct3D base interfaces and for its DXGI ones.
  for (const IID& iid : {__uuidof(ID3D11Resource), __uuidof(ID3D11DeviceChild), __uuidof(IDXGIResource),
                         __uuidof(IDXGIResource1), __uuidof(IDXGIDeviceSubObject)}) {
    ComPtr<IUnknown> face;
    EXPECT_EQ(texture->QueryInterface(iid, face.putVoid()), S_OK);
  }
  void* out = &out;
  // A buffer is a resource too, but sharing the base ID3D11Resource does not make a texture answer
  // as one.
  EXPECT_EQ(texture->QueryInterface(__uuidof(ID3D11Buffer), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(Device, GetDeviceOnChildrenAndContextReturnsTheDeviceWithAReference) {
  DeviceAndContext d;
  CreateDevice(d);
  ComPtr<ID3D11Texture2D> texture;
  const D3D11_TEXTURE2D_DESC desc = TextureDesc(2, 2);
  ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
  ComPtr<ID3D11ShaderResourceView> view;
  ASSERT_EQ(d.device->CreateShaderResourceView(texture.get(), nullptr, view.put()), S_OK);
  // Taken once the children exist, so whatever they add to the count is already in the baseline.
  const ULONG before = RefCount(d.device.get());
  for (ID3D11DeviceChild* child : std::initializer_list<ID3D11DeviceChild*>{texture.get(), view.get(), d.context.get()}) {
    ComPtr<ID3D11Device> owner;
    child->GetDevice(owner.put());
    EXPECT_EQ(owner.get(), d.device.get());
    // The extra reference is owner's. It is dropped at the end of each pass, so the count is
    // before + 1 every time and does not climb.
    EXPECT_EQ(RefCount(d.device.get()), before + 1);
  }
  ComPtr<ID3D11Device> viaDxgi;
  ComPtr<IDXGIResource> resource;
  ASSERT_EQ(texture->QueryInterface(IID_PPV_ARGS(resource.put())), S_OK);
  // The DXGI form of GetDevice takes an IID. Asking for ID3D11Device gives a pointer that can be
  // compared directly with the original.
  EXPECT_EQ(resource->GetDevice(IID_PPV_ARGS(viaDxgi.put())), S_OK);
  EXPECT_EQ(viaDxgi.get(), d.device.get());
}

// Looks for an exact file name in /dev/shm. If the directory cannot be opened, the loop ends at
// once and the answer is false.
bool ShmNameExists(const std::string& name) {
  DIR* dir = opendir("/dev/shm");
  bool found = false;
  while (const dirent* entry = dir ? readdir(dir) : nullptr) found = found || name == entry->d_name;
  if (dir) closedir(dir);
  return found;
}

// Builds the name from the texture's shared handle: its low 32 bits as eight upper-case hex
// digits, so a handle of 0x2A gives quor.d3d11.0000002A. The texture has to be a shared one and
// still alive, but the returned string stays usable after it is gone.
std::string ShmNameOf(ID3D11Texture2D* texture) {
  ComPtr<IDXGIResource> resource;
  EXPECT_EQ(texture->QueryInterface(IID_PPV_ARGS(resource.put())), S_OK);
  HANDLE handle = nullptr;
  EXPECT_EQ(resource->GetSharedHandle(&handle), S_OK);
  char name[32];
  std::snprintf(name, sizeof name, "quor.d3d11.%08X", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle)));
  return name;
}

// A shared texture's memory is only released when the texture object is
// freed, so its name in /dev/shm shows whether the object graph was freed.
TEST(Device, ReleasingTheDeviceAfterItsChildrenFreesEverythingEvenWhatTheContextHadBound) {
  // Raw pointers instead of ComPtr, because the test checks what each Release returns and depends
  // on their order.
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                              nullptr, &context),
            S_OK);
  // The shared flag is what gives each texture a name to look for; the two bind flags allow the
  // views made below.
  const D3D11_TEXTURE2D_DESC desc =
      TextureDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                  D3D11_RESOURCE_MISC_SHARED);
  ID3D11Texture2D* texture = nullptr;
  ID3D11Texture2D* target = nullptr;
  ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
  ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &target), S_OK);
  // The names are read now because the handles cannot be asked for once the textures are released.
  const std::string name = ShmNameOf(texture);
  const std::string targetName = ShmNameOf(target);
  ID3D11ShaderResourceView* srv = nullptr;
  ID3D11RenderTargetView* rtv = nullptr;
  ASSERT_EQ(device->CreateShaderResourceView(texture, nullptr, &srv), S_OK);
  ASSERT_EQ(device->CreateRenderTargetView(target, nullptr, &rtv), S_OK);
  // From here the context holds a reference to each view and each view holds its texture, which
  // accounts for the 1 that each of the four releases below returns.
  context->PSSetShaderResources(0, 1, &srv);
  context->OMSetRenderTargets(1, &rtv, nullptr);

  // Each Release reports what is left; bound objects live on in the context.
  EXPECT_EQ(srv->Release(), 1u);
  EXPECT_EQ(rtv->Release(), 1u);
  EXPECT_EQ(texture->Release(), 1u);  // its view holds it
  EXPECT_EQ(target->Release(), 1u);
  EXPECT_TRUE(ShmNameExists(name));
  EXPECT_EQ(context->Release(), 0u);
  EXPECT_TRUE(ShmNameExists(name)) << "the device still holds its context";
  // The last public reference goes here. Freeing the device frees its context, which drops the
  // bound views, which drop their textures.
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_FALSE(ShmNameExists(name)) << "the last release frees the bound views and their textures";
  EXPECT_FALSE(ShmNameExists(targetName));
  // ASan reports anything else this left behind.
}

TEST(Device, AChildOutlivingTheDeviceKeepsItUsable) {
  ID3D11Device* device = nullptr;
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                              nullptr, nullptr),
            S_OK);
  const D3D11_TEXTURE2D_DESC desc = TextureDesc(2, 2);
  ID3D11Texture2D* texture = nullptr;
  ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
  // Release reports 0 although the object lives on through the texture, so a returned 0 means that
  // no public reference is left, not that the memory is gone.
  EXPECT_EQ(device->Release(), 0u);
  ID3D11Device* again = nullptr;
  // GetDevice hands out a new public reference, taking the count from 0 back to 1.
  texture->GetDevice(&again);  // the device object is still there
  ASSERT_NE(again, nullptr);
  ComPtr<ID3D11Texture2D> second;
  EXPECT_EQ(again->CreateTexture2D(&desc, nullptr, second.put()), S_OK);
  // Released first, so that from here only the original texture keeps the device alive once again
  // is let go.
  second.reset();
  EXPECT_EQ(again->Release(), 0u);
  // The last holder goes here; neither the texture nor the device may be touched afterwards.
  EXPECT_EQ(texture->Release(), 0u);
}

// Creation is free-threaded, as on Direct3D 11 (TSan checks the sharing).
TEST(Device, ThreadsCreateAndReleaseResourcesConcurrently) {
  DeviceAndContext d;
  CreateDevice(d);
  const ULONG before = RefCount(d.device.get());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop changes it while the threads run. The rest is captured by
    // reference, which holds because the threads are joined before d goes out of scope.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        // Every third texture is shared, offset by the thread number: thread 0 makes one at i = 0,
        // 3, 6 and thread 1 at i = 2, 5, 8. Shared and ordinary creation thus overlap between
        // threads.
        const D3D11_TEXTURE2D_DESC desc =
            TextureDesc(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                        (i + t) % 3 == 0 ? D3D11_RESOURCE_MISC_SHARED : 0);
        ComPtr<ID3D11Texture2D> texture;
        // A failed ASSERT returns from this lambda only, so the other threads carry on and the
        // join below still happens.
        ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
        ComPtr<ID3D11ShaderResourceView> view;
        ASSERT_EQ(d.device->CreateShaderResourceView(texture.get(), nullptr, view.put()), S_OK);
        const int tag = t * 100 + i;
        // All threads write the same key on the one device, so they compete for a single entry.
        // The tags (0 to 24, 100 to 124 and so on) differ, so the entry really changes.
        ASSERT_EQ(d.device->SetPrivateData(__uuidof(ID3D11Texture2D), sizeof tag, &tag), S_OK);
        ComPtr<ID3D11Device> owner;
        view->GetDevice(owner.put());
        ASSERT_EQ(owner.get(), d.device.get());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every ComPtr in the threads is gone after the join, so a lost or doubled count update would
  // show as a difference here.
  EXPECT_EQ(RefCount(d.device.get()), before);
}

// Reference counts are thread-safe on Direct3D 11: the device's last public
// reference released on one thread while another releases its last child, or
// its context with a child bound, frees the device and the child exactly once
// (ASan and TSan report anything used after it was freed, or freed twice).
TEST(Device, TheDeviceAndItsLastOtherHolderReleasedOnTwoThreadsAtOnceFreeItOnce) {
  // Each round gives the two releases just one chance to collide, hence the many rounds.
  constexpr int kRounds = 5000;
  D3D11_SAMPLER_DESC sampler{};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
  for (const bool viaContext : {false, true}) {
    SCOPED_TRACE(viaContext ? "the context, a sampler bound" : "the last child");
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ID3D11SamplerState* child = nullptr;
    // start lets both releases begin together. done stops the main thread from overwriting the
    // shared pointers for the next round while the other thread may still be using them.
    std::barrier start(2), done(2);
    std::thread other([&] {
      for (int i = 0; i < kRounds; ++i) {
        // Waits until the main thread has built this round's objects; passing the barrier also
        // makes its writes to context and child visible here.
        start.arrive_and_wait();
        if (viaContext) {
          context->Release();
        } else {
          child->Release();
        }
        done.arrive_and_wait();
      }
    });
    for (int i = 0; i < kRounds; ++i) {
      // The context is asked for only when it is the other holder. Otherwise the test would own a
      // context reference that nothing releases.
      ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                  &device, nullptr, viaContext ? &context : nullptr),
                S_OK);
      ASSERT_EQ(device->CreateSamplerState(&sampler, &child), S_OK);
      if (viaContext) {
        context->PSSetSamplers(0, 1, &child);
        child->Release();  // the context holds it now
      }
      start.arrive_and_wait();
      // Returns 0 whichever thread comes first, since neither the child nor the context counts
      // towards the device's public references.
      EXPECT_EQ(device->Release(), 0u);
      done.arrive_and_wait();
    }
    // Both loops run kRounds times, so the thread ends by itself.
    other.join();
  }
}

TEST(Device, No11_4HidesDevice5AndContext4Only) {
  // The unset pass comes first, so a value read once and kept for the whole process would fail the
  // second pass.
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "QUOR_D3D11_NO_11_4=1" : "unset");
    if (hidden) {
      setenv("QUOR_D3D11_NO_11_4", "1", 1);
    } else {
      unsetenv("QUOR_D3D11_NO_11_4");
    }
    // Created after the variable is set, so it does not matter here whether it is read at creation
    // or at the query.
    DeviceAndContext d;
    CreateDevice(d);
    ComPtr<ID3D11Device5> device5;
    EXPECT_EQ(d.device->QueryInterface(IID_PPV_ARGS(device5.put())), hidden ? E_NOINTERFACE : S_OK);
    ComPtr<ID3D11DeviceContext4> context4;
    EXPECT_EQ(d.context->QueryInterface(IID_PPV_ARGS(context4.put())), hidden ? E_NOINTERFACE : S_OK);
    // Older interfaces must be answered in both passes; the switch takes away only the 11.4 ones.
    ComPtr<ID3D11Device1> device1;
    EXPECT_EQ(d.device->QueryInterface(IID_PPV_ARGS(device1.put())), S_OK);
    ComPtr<ID3D11DeviceContext1> context1;
    EXPECT_EQ(d.context->QueryInterface(IID_PPV_ARGS(context1.put())), S_OK);
  }
  unsetenv("QUOR_D3D11_NO_11_4");
}

TEST(Device, PrivateDataKeepsBytesAndInterfaces) {
  DeviceAndContext d;
  CreateDevice(d);
  const GUID key = {0xabcdef01, 0x2345, 0x6789, {1, 2, 3, 4, 5, 6, 7, 8}};
  const char name[] = "eye texture";
  ComPtr<ID3D11Texture2D> texture;
  const D3D11_TEXTURE2D_DESC desc = TextureDesc(2, 2);
  ASSERT_EQ(d.device->CreateTexture2D(&desc, nullptr, texture.put()), S_OK);
  // sizeof name counts the terminating null, so 12 bytes are stored for 11 characters and the copy
  // read back is a complete string.
  ASSERT_EQ(texture->SetPrivateData(key, sizeof name, name), S_OK);
  UINT size = 0;
  // A null buffer asks only for the size.
  EXPECT_EQ(texture->GetPrivateData(key, &size, nullptr), S_OK);
  EXPECT_EQ(size, sizeof name);
  char small[4];
  size = sizeof small;
  // Four bytes cannot hold the twelve stored, and the call reports that.
  EXPECT_EQ(texture->GetPrivateData(key, &size, small), DXGI_ERROR_MORE_DATA);
  char back[sizeof name] = {};
  // size is both input and output, so it is set to the buffer's capacity again before each read.
  size = sizeof back;
  EXPECT_EQ(texture->GetPrivateData(key, &size, back), S_OK);
  EXPECT_STREQ(back, name);
  // The DXGI side sees the same data.
  ComPtr<IDXGIResource> resource;
  ASSERT_EQ(texture->QueryInterface(IID_PPV_ARGS(resource.put())), S_OK);
  size = sizeof back;
  EXPECT_EQ(resource->GetPrivateData(key, &size, back), S_OK);

  const ULONG before = RefCount(d.device.get());
  // Uses the same key, so the interface replaces the bytes stored before, and the entry holds a
  // reference for as long as it exists.
  ASSERT_EQ(texture->SetPrivateDataInterface(key, d.device.get()), S_OK);
  EXPECT_EQ(RefCount(d.device.get()), before + 1);
  ASSERT_EQ(texture->SetPrivateData(key, 0, nullptr), S_OK);  // removes the entry, and its reference
  EXPECT_EQ(RefCount(d.device.get()), before);
  size = 8;
  EXPECT_EQ(texture->GetPrivateData(key, &size, back), DXGI_ERROR_NOT_FOUND);
}

}  // namespace

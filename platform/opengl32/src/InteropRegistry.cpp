/*
 * Hands out handles for opened Direct3D 11 devices and for the GL objects registered under them,
 * and locks or unlocks those objects in batches. A device must be opened first; its handle then
 * scopes each object handle, as objects live in their device's own map. Registering, locking and
 * unlocking also need a current GL context. Handle lookups and changes run under the one mutex,
 * and a refusal is thrown through Fail, after the checks and before the maps change.
 */
#include "InteropRegistry.h"

#include <GL/glext.h>
#include <GL/wglext.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "ContextRegistry.h"
#include "WglError.h"

namespace QuorGl {

namespace {

// The calling thread's context; interop work needs one.
std::shared_ptr<GlContext> CurrentContext() {
  auto context = ContextRegistry::instance().currentContext();
  if (!context) Fail(ERROR_INVALID_OPERATION);
  return context;
}

// COM promises a stable pointer only for IUnknown, so two interface pointers to one object may
// differ and are compared through that interface. Each successful query adds a reference, released
// here even when the other query fails.
bool SameObject(IUnknown* a, IUnknown* b) noexcept {
  IUnknown* ua = nullptr;
  IUnknown* ub = nullptr;
  const bool same = SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua))) &&
                    SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub))) && ua == ub;
  if (ua) ua->Release();
  if (ub) ub->Release();
  return same;
}

}  // namespace

InteropRegistry::Device::~Device() {
  // The objects were built with this device pointer, so they go before its reference does. Left to
  // member destruction, they would go after the body had already released it.
  objects.clear();
  if (device) device->Release();
}

InteropRegistry& InteropRegistry::instance() noexcept {
  static InteropRegistry* const registry = new InteropRegistry();  // outlives every thread
  return *registry;
}

HANDLE InteropRegistry::openDevice(void* dxDevice) {
  if (!dxDevice) Fail(ERROR_INVALID_PARAMETER);
  // As a driver whose GPU is not the device's (a machine with two): every
  // device is refused while the switch is set.
  if (const char* refuse = std::getenv("QUOR_OPENGL32_REFUSE_DEVICES"); refuse && std::string_view(refuse) == "1")
    Fail(ERROR_NOT_SUPPORTED);
  // Any COM object may come in; only a Direct3D 11 device is one this
  // implementation can work with.
  ID3D11Device* device = nullptr;
  auto* unknown = static_cast<IUnknown*>(dxDevice);
  // A successful query adds a reference, which becomes the entry's and is given back in ~Device.
  if (FAILED(unknown->QueryInterface(IID_ID3D11Device, reinterpret_cast<void**>(&device))) || !device)
    Fail(ERROR_NOT_SUPPORTED);
  auto entry = std::make_unique<Device>();
  // From here the entry owns the reference, so a throw from the map insertion still releases it.
  entry->device = device;
  std::lock_guard lock(mutex_);
  HANDLE handle = nextHandle();
  devices_.emplace(handle, std::move(entry));
  return handle;
}

void InteropRegistry::closeDevice(HANDLE device) {
  // Declared before the lock guard and so destroyed after it: the device and its objects are torn
  // down once the mutex is free.
  std::unique_ptr<Device> doomed;
  std::lock_guard lock(mutex_);
  auto found = devices_.find(device);
  if (found == devices_.end()) Fail(ERROR_INVALID_HANDLE);
  // Objects still registered go with their device (locked ones without
  // their write-back: their GL texture keeps what was drawn).
  doomed = std::move(found->second);
  devices_.erase(found);
}

HANDLE InteropRegistry::registerObject(HANDLE device, void* dxObject, GLuint name, GLenum type, GLenum access) {
  std::lock_guard lock(mutex_);
  Device& entry = findDevice(device);
  if (access != WGL_ACCESS_READ_ONLY_NV && access != WGL_ACCESS_READ_WRITE_NV &&
      access != WGL_ACCESS_WRITE_DISCARD_NV)
    Fail(ERROR_INVALID_PARAMETER);
  if (type != GL_TEXTURE_2D && type != GL_TEXTURE_RECTANGLE) Fail(ERROR_INVALID_DATA);
  if (!dxObject) Fail(ERROR_INVALID_DATA);
  ID3D11Texture2D* texture = nullptr;
  auto* unknown = static_cast<IUnknown*>(dxObject);
  if (FAILED(unknown->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture))) || !texture)
    Fail(ERROR_INVALID_DATA);
  // Gives back the references that QueryInterface and GetDevice added, on every way out including
  // a throw from Fail.
  struct Release {
    IUnknown* p;
    ~Release() {
      if (p) p->Release();
    }
  } releaseTexture{texture};
  ID3D11Device* owner = nullptr;
  texture->GetDevice(&owner);
  Release releaseOwner{owner};
  // The texture must come from the very device this handle was opened with; one from another
  // device is refused.
  if (!owner || !SameObject(owner, entry.device)) Fail(ERROR_INVALID_DATA);
  // CurrentContext throws when the thread has no context, so that failure comes before a handle is
  // used up.
  auto object = std::make_unique<InteropObject>(entry.device, texture, name, type, access, CurrentContext());
  HANDLE handle = nextHandle();
  entry.objects.emplace(handle, std::move(object));
  return handle;
}

void InteropRegistry::unregisterObject(HANDLE device, HANDLE object) {
  // As in closeDevice, outlives the lock guard so that the object is destroyed with the mutex
  // free.
  std::unique_ptr<InteropObject> doomed;
  std::lock_guard lock(mutex_);
  Device& entry = findDevice(device);
  auto found = entry.objects.find(object);
  if (found == entry.objects.end()) Fail(ERROR_INVALID_HANDLE);
  // Unlike closeDevice, which takes locked objects down too, this refuses until they are unlocked.
  if (found->second->locked()) Fail(ERROR_BUSY);
  doomed = std::move(found->second);
  entry.objects.erase(found);
}

void InteropRegistry::lock(HANDLE device, GLint count, HANDLE* objects) {
  std::lock_guard lock(mutex_);
  Device& entry = findDevice(device);
  auto list = findObjects(entry, count, objects);
  for (InteropObject* object : list)
    if (object->locked()) Fail(ERROR_BUSY);
  // All or none: a failed upload unlocks the ones this call locked.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]->lock()) {
      // If the third of three objects fails (i = 2), objects 0 and 1 are unlocked again before the
      // call fails.
      for (size_t j = 0; j < i; ++j) list[j]->unlock();
      Fail(ERROR_LOCK_FAILED);
    }
  }
}

void InteropRegistry::unlock(HANDLE device, GLint count, HANDLE* objects) {
  std::lock_guard lock(mutex_);
  Device& entry = findDevice(device);
  auto list = findObjects(entry, count, objects);
  for (InteropObject* object : list)
    if (!object->locked()) Fail(ERROR_NOT_LOCKED);
  bool written = true;
  // unlock() stands left of && so that it runs for each object even after one has failed; the
  // other way round, the first failure would skip the rest.
  for (InteropObject* object : list) written = object->unlock() && written;
  if (!written) Fail(ERROR_LOCK_FAILED);
}

// Call with mutex_ held: the reference is good only until the entry is erased.
InteropRegistry::Device& InteropRegistry::findDevice(HANDLE device) {
  auto found = devices_.find(device);
  if (found == devices_.end()) Fail(ERROR_INVALID_HANDLE);
  return *found->second;
}

// Call with mutex_ held, for the raw pointers stay owned by the device's map. It throws at the
// first bad entry, before its callers have locked or unlocked anything.
std::vector<InteropObject*> InteropRegistry::findObjects(Device& device, GLint count, HANDLE* objects) {
  if (count <= 0 || !objects) Fail(ERROR_INVALID_PARAMETER);
  std::vector<InteropObject*> list;
  for (GLint i = 0; i < count; ++i) {
    auto found = device.objects.find(objects[i]);
    if (found == device.objects.end()) Fail(ERROR_INVALID_HANDLE);
    // The same object twice is one already locked by this call.
    if (std::find(list.begin(), list.end(), found->second.get()) != list.end()) Fail(ERROR_BUSY);
    list.push_back(found->second.get());
  }
  auto context = CurrentContext();
  for (InteropObject* object : list)
    if (object->context() != context.get()) Fail(ERROR_INVALID_OPERATION);
  return list;
}

}  // namespace QuorGl

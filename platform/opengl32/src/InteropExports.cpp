/*
 * Turns the flat WGL interop calls into calls on the InteropRegistry instance. Each function
 * passes Guarded its failure value, nullptr for a handle or FALSE for a BOOL, and a lambda that
 * does the work. All are noexcept, so an exception that got past Guarded would end the process.
 */
#include "InteropFunctions.h"
#include "InteropRegistry.h"
#include "WglError.h"

namespace QuorGl {

HANDLE WINAPI InteropOpenDevice(void* dxDevice) noexcept {
  return Guarded<HANDLE>(nullptr, [&] { return InteropRegistry::instance().openDevice(dxDevice); });
}

BOOL WINAPI InteropCloseDevice(HANDLE hDevice) noexcept {
  return Guarded<BOOL>(FALSE, [&] {
    InteropRegistry::instance().closeDevice(hDevice);
    // closeDevice returns nothing, so TRUE is reached only when it comes back without throwing.
    return TRUE;
  });
}

HANDLE WINAPI InteropRegisterObject(HANDLE hDevice, void* dxObject, GLuint name, GLenum type, GLenum access) noexcept {
  return Guarded<HANDLE>(nullptr, [&] {
    return InteropRegistry::instance().registerObject(hDevice, dxObject, name, type, access);
  });
}

BOOL WINAPI InteropUnregisterObject(HANDLE hDevice, HANDLE hObject) noexcept {
  return Guarded<BOOL>(FALSE, [&] {
    InteropRegistry::instance().unregisterObject(hDevice, hObject);
    return TRUE;
  });
}

BOOL WINAPI InteropLockObjects(HANDLE hDevice, GLint count, HANDLE* hObjects) noexcept {
  return Guarded<BOOL>(FALSE, [&] {
    InteropRegistry::instance().lock(hDevice, count, hObjects);
    return TRUE;
  });
}

BOOL WINAPI InteropUnlockObjects(HANDLE hDevice, GLint count, HANDLE* hObjects) noexcept {
  return Guarded<BOOL>(FALSE, [&] {
    InteropRegistry::instance().unlock(hDevice, count, hObjects);
    return TRUE;
  });
}

}  // namespace QuorGl

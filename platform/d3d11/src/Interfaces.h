// The interfaces of the stand-in, and the private identifiers through which
// the device recognises its own objects when the application hands them back
// (a resource passed to CreateShaderResourceView, an adapter passed to
// D3D11CreateDevice). QueryInterface with a private identifier returns the
// implementation without a new reference; nothing outside this library knows
// these identifiers.
#pragma once

#include <d3d11_4.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <cstring>

namespace QuorD3D11 {

// The private identifier number `n` (all share the other fields).
constexpr GUID PrivateIid(std::uint32_t n) {
  return GUID{0x51756f72, 0x4433, 0x4431, {0x31, 0x69, 0x6d, 0x70, 0x6c, 0x00, 0x00, static_cast<std::uint8_t>(n)}};
}

// The implementation behind an interface pointer, null when `object` is not
// a `T` of this library.
template <typename T>
T* Implementation(IUnknown* object) {
  if (object == nullptr) return nullptr;
  void* implementation = nullptr;
  if (FAILED(object->QueryInterface(T::kIid, &implementation))) return nullptr;
  return static_cast<T*>(implementation);
}

// The number an application stored in an enum-typed field or argument. It
// may be any 32-bit value, outside the enum's range too, so the device reads
// it as bytes rather than loading it as the enum.
template <typename E>
std::uint32_t Raw(const E& value) {
  static_assert(sizeof(E) == sizeof(std::uint32_t));
  std::uint32_t raw;
  std::memcpy(&raw, &value, sizeof raw);
  return raw;
}

// In QueryInterface of T: answers T::kIid with the implementation itself.
template <typename T>
bool AnswerImplementation(REFIID riid, T* self, void** out) {
  if (!IsEqualGUID(riid, T::kIid)) return false;
  *out = self;
  return true;
}

// Answers `riid` with `self` seen as `I` (and a new reference).
template <typename I, typename T>
bool AnswerAs(REFIID riid, T* self, void** out) {
  if (!IsEqualGUID(riid, __uuidof(I))) return false;
  I* face = static_cast<I*>(self);
  face->AddRef();
  *out = face;
  return true;
}

}  // namespace QuorD3D11

/*
 * Keeps the data attached to an object by GUID in a vector searched from the front, with at most
 * one entry per GUID. Set and SetInterface erase the old entry before they append the new one, so
 * a blob and an interface under the same GUID replace each other. Both hold mutex_ while they
 * search and change the entries, and Get holds it until its copy is done.
 */
#include "PrivateData.h"

#include <dxgi.h>

#include <cstring>

namespace QuorD3D11 {

// Takes no lock itself: the caller holds mutex_, and the iterator is good only until entries_
// changes.
std::vector<PrivateData::Entry>::iterator PrivateData::find(REFGUID guid) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (IsEqualGUID(it->guid, guid)) return it;
  }
  return entries_.end();
}

HRESULT PrivateData::Set(REFGUID guid, UINT size, const void* data) {
  if (size != 0 && data == nullptr) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  auto it = find(guid);
  if (it != entries_.end()) entries_.erase(it);
  if (size == 0) return S_OK;  // (guid, 0, null) removes the entry
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  entries_.push_back(Entry{guid, std::vector<std::uint8_t>(bytes, bytes + size), {}});
  return S_OK;
}

HRESULT PrivateData::SetInterface(REFGUID guid, const IUnknown* object) {
  std::lock_guard lock(mutex_);
  auto it = find(guid);
  if (it != entries_.end()) entries_.erase(it);
  if (object == nullptr) return S_OK;
  auto* mutableObject = const_cast<IUnknown*>(object);
  // The bytes are the pointer value itself, so Get copies it out like a blob; the object beside it
  // tells Get to add a reference.
  Entry entry{guid, std::vector<std::uint8_t>(sizeof(IUnknown*)), ComRef<IUnknown>(mutableObject)};
  std::memcpy(entry.bytes.data(), &mutableObject, sizeof mutableObject);
  entries_.push_back(std::move(entry));
  return S_OK;
}

HRESULT PrivateData::Get(REFGUID guid, UINT* size, void* data) {
  if (size == nullptr) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  auto it = find(guid);
  if (it == entries_.end()) {
    *size = 0;
    return DXGI_ERROR_NOT_FOUND;
  }
  const UINT needed = static_cast<UINT>(it->bytes.size());
  if (data == nullptr) {
    *size = needed;
    return S_OK;
  }
  // With 16 bytes stored and *size at 8, nothing is copied and the caller learns that it needs 16.
  if (*size < needed) {
    *size = needed;
    return DXGI_ERROR_MORE_DATA;
  }
  std::memcpy(data, it->bytes.data(), needed);
  *size = needed;
  if (it->object) it->object->AddRef();  // an interface comes back with a reference
  return S_OK;
}

}  // namespace QuorD3D11

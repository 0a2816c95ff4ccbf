/*
 * Gives a byte array in process memory the COM face of a Direct3D buffer: it answers interface
 * queries and reports a stored description, while maps, copies and draws reach the bytes through
 * the header's accessors.
 */
#include "Buffer.h"

namespace QuorD3D11 {

Buffer::Buffer(Device& device, const D3D11_BUFFER_DESC& desc, std::unique_ptr<std::uint8_t[]> bytes)
    : DeviceChild(device), desc_(desc), bytes_(std::move(bytes)) {}

HRESULT Buffer::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<ID3D11Buffer>(riid, this, ppvObject) ||
      AnswerAs<ID3D11Resource>(riid, this, ppvObject) || AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) ||
      AnswerAs<IUnknown>(riid, this, ppvObject)) {
    // The first match ends the chain above.
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

void Buffer::GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) {
  if (pResourceDimension) *pResourceDimension = D3D11_RESOURCE_DIMENSION_BUFFER;
}

void Buffer::GetDesc(D3D11_BUFFER_DESC* pDesc) {
  if (pDesc) *pDesc = desc_;
}

}  // namespace QuorD3D11

// Context methods beyond what this device offers (compute, indirect and
// automatic draws, unordered access, depth-stencil, command lists, tiled
// resources). Calls that return nothing do nothing, those with a result
// report E_NOTIMPL, getters report nothing.
#include "Context.h"

namespace QuorD3D11 {

// The bodies are empty but must exist, since Context can only be instantiated when each pure
// virtual of its interfaces is defined. Arguments are unnamed and never dereferenced.
void Context::DrawAuto() {}
void Context::DrawIndexedInstancedIndirect(ID3D11Buffer*, UINT) {}
void Context::DrawInstancedIndirect(ID3D11Buffer*, UINT) {}
void Context::Dispatch(UINT, UINT, UINT) {}
void Context::DispatchIndirect(ID3D11Buffer*, UINT) {}
// The destination buffer keeps its contents; no count is written to it.
void Context::CopyStructureCount(ID3D11Buffer*, UINT, ID3D11UnorderedAccessView*) {}
void Context::ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView*, const UINT[4]) {}
void Context::ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView*, const FLOAT[4]) {}
// Depth and stencil contents stay as they were, whatever the flags ask for.
void Context::ClearDepthStencilView(ID3D11DepthStencilView*, UINT, FLOAT, UINT8) {}
void Context::GenerateMips(ID3D11ShaderResourceView*) {}
void Context::SetResourceMinLOD(ID3D11Resource*, FLOAT) {}
// Zero means no clamp, which agrees with SetResourceMinLOD ignoring its value.
FLOAT Context::GetResourceMinLOD(ID3D11Resource*) { return 0.0f; }
void Context::ResolveSubresource(ID3D11Resource*, UINT, ID3D11Resource*, UINT, DXGI_FORMAT) {}
// FinishCommandList below hands out no list, so this context produces nothing to execute here.
void Context::ExecuteCommandList(ID3D11CommandList*, BOOL) {}

HRESULT Context::FinishCommandList(BOOL, ID3D11CommandList** ppCommandList) {
  // Cleared before failing so that a caller who ignores the result does not release an
  // uninitialised pointer.
  if (ppCommandList) *ppCommandList = nullptr;
  return DXGI_ERROR_INVALID_CALL;  // an immediate context records no command list
}

// The current bindings stay in force, and the caller gets null instead of a previous state to
// restore.
void Context::SwapDeviceContextState(ID3DDeviceContextState*, ID3DDeviceContextState** ppPreviousState) {
  if (ppPreviousState) *ppPreviousState = nullptr;
}

// Fails before looking at its arguments, so no mapping is partly changed.
HRESULT Context::UpdateTileMappings(ID3D11Resource*, UINT, const D3D11_TILED_RESOURCE_COORDINATE*,
                                    const D3D11_TILE_REGION_SIZE*, ID3D11Buffer*, UINT, const UINT*, const UINT*,
                                    const UINT*, UINT) {
  return E_NOTIMPL;
}
HRESULT Context::CopyTileMappings(ID3D11Resource*, const D3D11_TILED_RESOURCE_COORDINATE*, ID3D11Resource*,
                                  const D3D11_TILED_RESOURCE_COORDINATE*, const D3D11_TILE_REGION_SIZE*, UINT) {
  return E_NOTIMPL;
}
void Context::CopyTiles(ID3D11Resource*, const D3D11_TILED_RESOURCE_COORDINATE*, const D3D11_TILE_REGION_SIZE*,
                        ID3D11Buffer*, UINT64, UINT) {}
void Context::UpdateTiles(ID3D11Resource*, const D3D11_TILED_RESOURCE_COORDINATE*, const D3D11_TILE_REGION_SIZE*,
                          const void*, UINT) {}
HRESULT Context::ResizeTilePool(ID3D11Buffer*, UINT64) { return E_NOTIMPL; }
void Context::TiledResourceBarrier(ID3D11DeviceChild*, ID3D11DeviceChild*) {}
// FALSE lets callers skip building marker strings, which the marker methods below would discard.
BOOL Context::IsAnnotationEnabled() { return FALSE; }
void Context::SetMarkerInt(LPCWSTR, INT) {}
void Context::BeginEventInt(LPCWSTR, INT) {}
void Context::EndEvent() {}
void Context::SetHardwareProtectionState(BOOL) {}
void Context::GetHardwareProtectionState(BOOL* pHwProtectionEnable) {
  // Always FALSE, even after SetHardwareProtectionState was called with TRUE.
  if (pHwProtectionEnable) *pHwProtectionEnable = FALSE;
}

}  // namespace QuorD3D11

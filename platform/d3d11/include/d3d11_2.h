/* Stand-in: the Direct3D 11.2 interfaces of the software device (see
 * unknwn.h). */
#ifndef QUOR_STANDIN_D3D11_2_H
#define QUOR_STANDIN_D3D11_2_H

#include <d3d11_1.h>

/* Named only as arguments of methods this device does not offer. */
struct D3D11_TILED_RESOURCE_COORDINATE;
/* These stay incomplete too, so the tile methods below can be declared and overridden, but their
   arguments cannot be inspected with this header alone. */
struct D3D11_TILE_REGION_SIZE;
struct D3D11_PACKED_MIP_DESC;
struct D3D11_TILE_SHAPE;
struct D3D11_SUBRESOURCE_TILING;

/* The macro must see the context and the device before their definitions below, because it also
   introduces their names. */
QUOR_STANDIN_UUID(ID3D11DeviceContext2, 0x420d5b32, 0xb90c, 0x4da4, 0xbe, 0xf0, 0x35, 0x9f, 0x6a, 0x24, 0xa8, 0x3a)
QUOR_STANDIN_UUID(ID3D11Device2, 0x9d06dffa, 0xd1e5, 0x4d07, 0x83, 0xa8, 0x1b, 0xb1, 0x23, 0xf2, 0xf8, 0x41)

struct ID3D11DeviceContext2 : public ID3D11DeviceContext1 {
  /* Regions and ranges are two independent lists walked in step, and their tile totals must agree.
     Regions of 4 and 2 tiles can be served by ranges of 5 and 1: the first range fills region one
     and the first tile of region two. */
  virtual HRESULT STDMETHODCALLTYPE UpdateTileMappings(ID3D11Resource* pTiledResource, UINT NumTiledResourceRegions, const D3D11_TILED_RESOURCE_COORDINATE* pTiledResourceRegionStartCoordinates, const D3D11_TILE_REGION_SIZE* pTiledResourceRegionSizes, ID3D11Buffer* pTilePool, UINT NumRanges, const UINT* pRangeFlags, const UINT* pTilePoolStartOffsets, const UINT* pRangeTileCounts, UINT Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyTileMappings(ID3D11Resource* pDestTiledResource, const D3D11_TILED_RESOURCE_COORDINATE* pDestRegionStartCoordinate, ID3D11Resource* pSourceTiledResource, const D3D11_TILED_RESOURCE_COORDINATE* pSourceRegionStartCoordinate, const D3D11_TILE_REGION_SIZE* pTileRegionSize, UINT Flags) = 0;
  /* Tiles are 64 KiB each and lie one after another in the buffer, so the fourth tile of a copy
     starts 196608 bytes after BufferStartOffsetInBytes. Flags choose the direction of the copy. */
  virtual void STDMETHODCALLTYPE CopyTiles(ID3D11Resource* pTiledResource, const D3D11_TILED_RESOURCE_COORDINATE* pTileRegionStartCoordinate, const D3D11_TILE_REGION_SIZE* pTileRegionSize, ID3D11Buffer* pBuffer, UINT64 BufferStartOffsetInBytes, UINT Flags) = 0;
  virtual void STDMETHODCALLTYPE UpdateTiles(ID3D11Resource* pDestTiledResource, const D3D11_TILED_RESOURCE_COORDINATE* pDestTileRegionStartCoordinate, const D3D11_TILE_REGION_SIZE* pDestTileRegionSize, const void* pSourceTileData, UINT Flags) = 0;
  /* The size is in bytes but must be a whole number of 64 KiB tiles; 1048576 gives 16 tiles. */
  virtual HRESULT STDMETHODCALLTYPE ResizeTilePool(ID3D11Buffer* pTilePool, UINT64 NewSizeInBytes) = 0;
  virtual void STDMETHODCALLTYPE TiledResourceBarrier(ID3D11DeviceChild* pTiledResourceOrViewAccessBeforeBarrier, ID3D11DeviceChild* pTiledResourceOrViewAccessAfterBarrier) = 0;
  virtual BOOL STDMETHODCALLTYPE IsAnnotationEnabled() = 0;
  virtual void STDMETHODCALLTYPE SetMarkerInt(LPCWSTR pLabel, INT Data) = 0;
  /* Opens a labelled range that EndEvent closes. Ranges nest, so each begin needs its own end. */
  virtual void STDMETHODCALLTYPE BeginEventInt(LPCWSTR pLabel, INT Data) = 0;
  virtual void STDMETHODCALLTYPE EndEvent() = 0;
};

/* Extends ID3D11Device1, so its slots follow all of that interface's. A method added to a base
   would move every one of these. */
struct ID3D11Device2 : public ID3D11Device1 {
  virtual void STDMETHODCALLTYPE GetImmediateContext2(ID3D11DeviceContext2** ppImmediateContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDeferredContext2(UINT ContextFlags, ID3D11DeviceContext2** ppDeferredContext) = 0;
  /* pNumSubresourceTilings works both ways: on entry it holds the capacity of the output array, on
     return the number of entries written. */
  virtual void STDMETHODCALLTYPE GetResourceTiling(ID3D11Resource* pTiledResource, UINT* pNumTilesForEntireResource, D3D11_PACKED_MIP_DESC* pPackedMipDesc, D3D11_TILE_SHAPE* pStandardTileShapeForNonPackedMips, UINT* pNumSubresourceTilings, UINT FirstSubresourceTilingToGet, D3D11_SUBRESOURCE_TILING* pSubresourceTilingsForNonPackedMips) = 0;
  /* A result of 0 levels means the format and sample count are not supported together. Otherwise
     valid quality values run from 0 to the result minus one. */
  virtual HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels1(DXGI_FORMAT Format, UINT SampleCount, UINT Flags, UINT* pNumQualityLevels) = 0;
};

#endif

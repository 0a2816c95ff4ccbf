/* Stand-in: the DXGI 1.2 subset of the software Direct3D 11 device (see
 * unknwn.h). */
#ifndef QUOR_STANDIN_DXGI1_2_H
#define QUOR_STANDIN_DXGI1_2_H

#include <dxgi.h>

/* Access bits for CreateSharedHandle. Read and write together are 0x80000001, which fits the
   32-bit dwAccess. */
#define DXGI_SHARED_RESOURCE_READ 0x80000000L
#define DXGI_SHARED_RESOURCE_WRITE 1

QUOR_STANDIN_UUID(IDXGISurface2, 0xaba496dd, 0xb617, 0x4cb8, 0xa8, 0x66, 0xbc, 0x44, 0xd7, 0xeb, 0x1f, 0xa2)
QUOR_STANDIN_UUID(IDXGIResource1, 0x30961379, 0x4609, 0x4a41, 0x99, 0x8e, 0x54, 0xfe, 0x56, 0x7e, 0xe0, 0xc1)

struct IDXGIResource1 : public IDXGIResource {
  virtual HRESULT STDMETHODCALLTYPE CreateSubresourceSurface(UINT index, IDXGISurface2** ppSurface) = 0;
  /* Each call makes a new handle that the caller must close. ID3D11Device1::OpenSharedResource1
     opens it, or OpenSharedResourceByName if lpName was given. */
  virtual HRESULT STDMETHODCALLTYPE CreateSharedHandle(const SECURITY_ATTRIBUTES* pAttributes, DWORD dwAccess,
                                                       LPCWSTR lpName, HANDLE* pHandle) = 0;
};

#endif

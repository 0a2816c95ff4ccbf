/* Stand-in: the Direct3D 11.4 interfaces of the software device (see
 * unknwn.h). With QUOR_D3D11_NO_11_4=1 in the environment the device answers
 * E_NOINTERFACE for ID3D11Device5 and ID3D11DeviceContext4. */
#ifndef QUOR_STANDIN_D3D11_4_H
#define QUOR_STANDIN_D3D11_4_H

#include <d3d11_3.h>

QUOR_STANDIN_UUID(ID3D11Device4, 0x8992ab71, 0x02e6, 0x4b8d, 0xba, 0x48, 0xb0, 0x56, 0xdc, 0xda, 0x42, 0xc4)
QUOR_STANDIN_UUID(ID3D11Device5, 0x8ffde202, 0xa0e7, 0x45df, 0x9e, 0x01, 0xe8, 0x37, 0x80, 0x1b, 0x5e, 0xa0)

struct ID3D11Device4 : public ID3D11Device3 {
  virtual HRESULT STDMETHODCALLTYPE RegisterDeviceRemovedEvent(HANDLE hEvent, DWORD* pdwCookie) = 0;
  virtual void STDMETHODCALLTYPE UnregisterDeviceRemoved(DWORD dwCookie) = 0;
};

struct ID3D11Device5 : public ID3D11Device4 {
  virtual HRESULT STDMETHODCALLTYPE OpenSharedFence(HANDLE hFence, REFIID ReturnedInterface, void** ppFence) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateFence(UINT64 InitialValue, D3D11_FENCE_FLAG Flags, REFIID ReturnedInterface, void** ppFence) = 0;
};

#endif

/* The engine's Direct3D 11 interface as this host presents it: the device
 * the engine renders with. The plug-in does not ask for it (it finds the
 * device through the textures it is given); the host offers it as an engine
 * does, for plug-ins that do. */
#ifndef QUOR_HOST_IUNITYGRAPHICSD3D11_H
#define QUOR_HOST_IUNITYGRAPHICSD3D11_H

#include "IUnityInterface.h"

struct ID3D11Device;

typedef struct IUnityGraphicsD3D11 {
  struct ID3D11Device*(UNITY_INTERFACE_API* GetDevice)(void);
} IUnityGraphicsD3D11;

/* This host's identifier for the interface. */
#define QUOR_HOST_IUNITYGRAPHICSD3D11_GUID_HIGH 0x51554F5248443131ULL
#define QUOR_HOST_IUNITYGRAPHICSD3D11_GUID_LOW 0x0000000000000001ULL

#ifdef __cplusplus
inline constexpr UnityInterfaceGUID kUnityGraphicsD3D11GUID{QUOR_HOST_IUNITYGRAPHICSD3D11_GUID_HIGH,
                                                            QUOR_HOST_IUNITYGRAPHICSD3D11_GUID_LOW};
#endif

#endif

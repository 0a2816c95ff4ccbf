/* The host engine's native plug-in registry, as far as this plug-in uses it.
 * Written from the interface contract: only GetInterface is called. */
#ifndef QUOR_IUNITYINTERFACE_H
#define QUOR_IUNITYINTERFACE_H

#if defined(_WIN32)
#define UNITY_INTERFACE_API __stdcall
#define UNITY_INTERFACE_EXPORT __declspec(dllexport)
#else
#define UNITY_INTERFACE_API
#define UNITY_INTERFACE_EXPORT __attribute__((visibility("default")))
#endif

/* A 128-bit interface identifier, high half first in memory. */
typedef struct UnityInterfaceGUID {
  unsigned long long m_GUIDHigh;
  unsigned long long m_GUIDLow;
} UnityInterfaceGUID;

typedef void IUnityInterface;

typedef struct IUnityInterfaces {
  /* Returns the interface registered under guid, or null. */
  IUnityInterface*(UNITY_INTERFACE_API* GetInterface)(UnityInterfaceGUID guid);
  /* Host side: makes an interface reachable through GetInterface. */
  void(UNITY_INTERFACE_API* RegisterInterface)(UnityInterfaceGUID guid, IUnityInterface* ptr);
} IUnityInterfaces;

#endif

/* Stand-in: IUnknown, interface identifiers and __uuidof for the COM
 * interfaces of the Direct3D 11 and DXGI stand-in (libquor-d3d11.so).
 * Names, values and layouts are the real ones, so that module code compiles
 * unchanged against the real headers. C++ only. */
#ifndef QUOR_STANDIN_UNKNWN_H
#define QUOR_STANDIN_UNKNWN_H

#include <windows.h>

#ifndef __cplusplus
#error "the Direct3D 11 stand-in headers are C++ only"
#endif

typedef float FLOAT;
typedef uint8_t UINT8;
typedef uint16_t UINT16;
typedef uint32_t UINT32;
typedef uint64_t UINT64;
typedef int64_t INT64;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
/* HWND, HDC and RECT (scissor rectangles are RECTs) come from windef.h,
 * through windows.h. */
typedef struct HMONITOR__* HMONITOR;
struct _SECURITY_ATTRIBUTES;

#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001)
#endif
#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif

/* Identifiers of interfaces: __uuidof(ISomething) as with the real
 * toolchains, and an IID_ISomething constant for each interface. */
template <typename T>
constexpr const GUID& __mingw_uuidof();
#define __uuidof(type) __mingw_uuidof<__typeof(type)>()

#define QUOR_STANDIN_UUID(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)          \
  struct type;                                                                    \
  inline constexpr IID IID_##type = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
  template <>                                                                     \
  constexpr const GUID& __mingw_uuidof<type>() {                                  \
    return IID_##type;                                                            \
  }                                                                               \
  template <>                                                                     \
  constexpr const GUID& __mingw_uuidof<type*>() {                                 \
    return IID_##type;                                                            \
  }

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && a.Data4[0] == b.Data4[0] &&
         a.Data4[1] == b.Data4[1] && a.Data4[2] == b.Data4[2] && a.Data4[3] == b.Data4[3] &&
         a.Data4[4] == b.Data4[4] && a.Data4[5] == b.Data4[5] && a.Data4[6] == b.Data4[6] &&
         a.Data4[7] == b.Data4[7];
}
#define IsEqualIID(riid1, riid2) IsEqualGUID(riid1, riid2)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

QUOR_STANDIN_UUID(IUnknown, 0x00000000, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

  template <class Q>
  HRESULT STDMETHODCALLTYPE QueryInterface(Q** pp) {
    return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
  }
};

/* The pair of arguments that QueryInterface-like calls take, from a typed
 * out-pointer. */
template <typename T>
void** IID_PPV_ARGS_Helper(T** pp) {
  return reinterpret_cast<void**>(pp);
}
#define IID_PPV_ARGS(ppType) __uuidof(**(ppType)), IID_PPV_ARGS_Helper(ppType)

#endif

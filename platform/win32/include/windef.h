/* Stand-in: the window-system types shared by the user and GDI parts (see
 * windows.h, which includes this). */
#ifndef QUOR_STANDIN_WINDEF_H
#define QUOR_STANDIN_WINDEF_H

#ifdef __cplusplus
extern "C" {
#endif

#define CALLBACK

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef short SHORT;
typedef HANDLE HGLOBAL;

/* The tag structs are never defined; they only make each handle a distinct pointer type, so an HDC
   passed as an HWND does not compile. */
typedef struct HWND__* HWND;
typedef struct HDC__* HDC;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HBRUSH__* HBRUSH;
typedef struct HMENU__* HMENU;
typedef struct HGLRC__* HGLRC;
typedef INT_PTR(WINAPI* PROC)(void);

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

/* By GDI convention right and bottom lie just outside the area: left 10 and right 110 give a width
   of 100. */
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
/* The first argument is the low half: MAKELONG(0x5678, 0x1234) is 0x12345678. */
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
/* The DWORD step stops sign extension: a high word of 0x8000 makes a negative LONG, which widened
   directly would fill the upper 32 bits with ones. */
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

#ifdef __cplusplus
}
#endif

#endif

// What the software Direct3D 11 device offers in place of the debug layer's
// messages: the number of calls its immediate context dropped as the debug
// layer reports them (objects of another device bound or copied, and
// shader-resource views of a bound render target's texture, unbound when it
// became a render target or bound as null while it is one). Tests read it to
// show that a program makes no such call; real Direct3D 11 has no such entry.
//
//   UINT64 count = 0;
//   UINT size = sizeof count;
//   context->GetPrivateData(QUOR_D3D11_DROPPED_CALLS, &size, &count);
//
// The value cannot be set.
#pragma once

#include <unknwn.h>

// {5157D311-0D70-4C11-9A11-6E0F0D0C0A11}
inline constexpr GUID QUOR_D3D11_DROPPED_CALLS = {
    0x5157d311, 0x0d70, 0x4c11, {0x9a, 0x11, 0x6e, 0x0f, 0x0d, 0x0c, 0x0a, 0x11}};

// The table of values that one list of header checks compiles into an object
// file. The same list is compiled against a stand-in's headers and against
// the mingw-w64 headers; neither object is run: HeaderCompare reads the two
// tables out of the object files and compares them. Both sides are x86-64
// little-endian, so an entry has the same bytes in ELF and COFF objects, and
// the table holds no pointers (no relocations to resolve).
//
// A list of checks is one C++ file:
//
//   #include <windows.h>
//   #include "HeaderTable.h"
//   constexpr QuorHeaders::Entry kChecks[] = {
//       QUOR_VALUE(ERROR_ACCESS_DENIED),      // a constant
//       QUOR_VALUE(HRESULT_FROM_WIN32(5)),    // any integral expression
//       QUOR_TYPE(DWORD),                     // size and signedness of a type
//       QUOR_STRUCT(SERVICE_STATUS),          // size and alignment
//       QUOR_FIELD(SERVICE_STATUS, dwWaitHint),  // offset and size of a member
//   };
//   QUOR_HEADER_TABLE(kChecks)
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace QuorHeaders {

inline constexpr char kMagic[32] = "QUOR-HEADER-TABLE-1";
inline constexpr std::size_t kNameSize = 120;

struct Entry {
  char name[kNameSize] = {};
  int64_t value = 0;

  constexpr Entry() = default;
  constexpr Entry(const char* kind, const char* what, int64_t v) : value(v) {
    std::size_t n = 0;
    for (const char* p = kind; *p && n + 1 < kNameSize; ++p) name[n++] = *p;
    if (n + 1 < kNameSize) name[n++] = ' ';
    for (const char* p = what; *p && n + 1 < kNameSize; ++p) name[n++] = *p;
  }
};
static_assert(sizeof(Entry) == 128);

template <std::size_t N>
struct Table {
  char magic[32] = {};
  uint64_t count = N;
  Entry entries[N];
};

template <std::size_t N>
constexpr Table<N> MakeTable(const Entry (&entries)[N]) {
  Table<N> table{};
  for (std::size_t i = 0; i < sizeof(kMagic); ++i) table.magic[i] = kMagic[i];
  for (std::size_t i = 0; i < N; ++i) table.entries[i] = entries[i];
  return table;
}

template <typename T>
constexpr int64_t IsSigned() {
  if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<T>(-1) < static_cast<T>(0) ? 1 : 0;
  } else {
    return 0;
  }
}

}  // namespace QuorHeaders

#define QUOR_VALUE(expr) ::QuorHeaders::Entry("value", #expr, static_cast<int64_t>(expr))
#define QUOR_TYPE(type)                                                                        \
  ::QuorHeaders::Entry("size", #type, static_cast<int64_t>(sizeof(type))),                    \
      ::QuorHeaders::Entry("signed", #type, ::QuorHeaders::IsSigned<type>())
#define QUOR_STRUCT(type)                                                                      \
  ::QuorHeaders::Entry("size", #type, static_cast<int64_t>(sizeof(type))),                    \
      ::QuorHeaders::Entry("align", #type, static_cast<int64_t>(alignof(type)))
#define QUOR_FIELD(type, member)                                                               \
  ::QuorHeaders::Entry("offset", #type "." #member, static_cast<int64_t>(offsetof(type, member))), \
      ::QuorHeaders::Entry("size", #type "." #member, static_cast<int64_t>(sizeof(std::declval<type&>().member)))

#define QUOR_HEADER_TABLE(entries)                                                      \
  extern "C" __attribute__((used)) constexpr auto quor_header_table =                   \
      ::QuorHeaders::MakeTable(entries);

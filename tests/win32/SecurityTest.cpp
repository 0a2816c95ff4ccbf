// Security descriptor strings: what parses, to which binary form, and what is refused.
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <cstring>

#include "tests/win32/Win32TestSupport.h"

using Win32Test::W;

namespace {

// Converts security descriptor strings to their binary form and checks the bytes, the accepted
// grammar and the error codes. This first test follows the offsets from the header to the DACL,
// its one ACE and the SID inside it. The next runs a table of strings, and the last turns to the
// absolute form, which holds pointers instead of offsets. A converted descriptor belongs to the
// caller and is released with LocalFree.
TEST(Win32Security, EveryoneFullAccessHasTheWin32BinaryLayout) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ULONG size = 0;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(W("D:(A;OICI;FA;;;WD)").c_str(), SDDL_REVISION_1,
                                                                   &descriptor, &size));
  const auto* bytes = static_cast<const BYTE*>(descriptor);
  SECURITY_DESCRIPTOR_RELATIVE header;
  // Copied out rather than read through a cast, so the code needs no alignment of the structures
  // inside the byte block.
  std::memcpy(&header, bytes, sizeof header);
  EXPECT_EQ(header.Revision, SECURITY_DESCRIPTOR_REVISION);
  EXPECT_EQ(header.Control, SE_SELF_RELATIVE | SE_DACL_PRESENT);
  EXPECT_EQ(header.Owner, 0u);
  // Dacl is a byte offset from the start of the descriptor, so it cannot point into the header.
  ASSERT_GE(header.Dacl, sizeof header);
  ACL acl;
  std::memcpy(&acl, bytes + header.Dacl, sizeof acl);
  EXPECT_EQ(acl.AclRevision, ACL_REVISION);
  EXPECT_EQ(acl.AceCount, 1);
  // The ACE takes 8 bytes for its header and mask and 12 for the SID. With the 8-byte ACL header
  // that makes 28.
  EXPECT_EQ(acl.AclSize, sizeof(ACL) + 8 + 12);
  // The DACL is the last part, so the reported size ends exactly where it does.
  EXPECT_EQ(size, header.Dacl + acl.AclSize);
  const BYTE* ace = bytes + header.Dacl + sizeof(ACL);
  EXPECT_EQ(ace[0], ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(ace[1], OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
  DWORD mask;
  // The mask follows the type, the flags and a two-byte size, hence offset 4. The SID starts after
  // it at offset 8.
  std::memcpy(&mask, ace + 4, sizeof mask);
  EXPECT_EQ(mask, FILE_ALL_ACCESS);
  // Revision 1, one subauthority, the six-byte authority with its highest byte first, then the
  // 32-bit subauthority 0: 8 + 4 = 12 bytes.
  const BYTE everyone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};  // S-1-1-0
  EXPECT_EQ(std::memcmp(ace + 8, everyone, sizeof everyone), 0);
  EXPECT_EQ(LocalFree(descriptor), nullptr);
}

TEST(Win32Security, StringsOfTheSubsetParseAndMalformedOnesAreRefused) {
  struct Case {
    const char* sddl;
    DWORD error;  // 0: parses
  };
  // A fault inside an ACE gives ERROR_INVALID_ACL. A fault around the ACEs, such as an unknown
  // part, bad DACL flags or a second DACL, gives ERROR_INVALID_PARAMETER.
  const Case cases[] = {
      {"D:(A;OICI;FA;;;WD)", 0},
      {"D:P(A;;GA;;;SY)(A;;GRGX;;;BU)", 0},
      {"O:BAG:SYD:(D;;0x1F01FF;;;S-1-5-32-546)", 0},
      {"D:NO_ACCESS_CONTROL", 0},
      {"D:", 0},
      {"", 0},
      {"D:(A;OICI;FA;;;WD", ERROR_INVALID_ACL},       // unclosed
      {"D:(X;;FA;;;WD)", ERROR_INVALID_ACL},          // unknown type
      {"D:(A;ZZ;FA;;;WD)", ERROR_INVALID_ACL},        // unknown flag
      {"D:(A;;QQ;;;WD)", ERROR_INVALID_ACL},          // unknown right
      {"D:(A;;FA;;;XY)", ERROR_INVALID_ACL},          // unknown SID alias
      {"D:(A;;FA;;;S-1-x)", ERROR_INVALID_ACL},       // broken SID
      {"D:(A;;FA;;WD)", ERROR_INVALID_ACL},           // a field short
      {"D:(A;;FA;guid;;WD)", ERROR_INVALID_ACL},      // object ACEs are not offered
      {"D:junk(A;;FA;;;WD)", ERROR_INVALID_PARAMETER}, // bad DACL flags
      {"D:(A;;FA;;;WD)D:", ERROR_INVALID_PARAMETER},  // two DACLs
      {"S:(AU;SA;FA;;;WD)", ERROR_INVALID_PARAMETER}, // no SACLs here
      {"X:", ERROR_INVALID_PARAMETER},
      {"garbage", ERROR_INVALID_PARAMETER},
      {"O:nobody", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sddl);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SetLastError(0);
    BOOL ok = ConvertStringSecurityDescriptorToSecurityDescriptorW(W(c.sddl).c_str(), SDDL_REVISION_1, &descriptor,
                                                                   nullptr);
    if (c.error == 0) {
      EXPECT_TRUE(ok);
      EXPECT_NE(descriptor, nullptr);
      EXPECT_EQ(LocalFree(descriptor), nullptr);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The string is one that parses, so only the revision can be the cause of the refusal.
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(W("D:").c_str(), 2, &descriptor, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
}

TEST(Win32Security, TheAbsoluteFormTakesANullDacl) {
  SECURITY_DESCRIPTOR descriptor;
  // Filled with a non-zero pattern, so the zero Control and null Dacl below must come from the
  // initialization.
  std::memset(&descriptor, 0xAB, sizeof descriptor);
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  EXPECT_EQ(descriptor.Control, 0);
  EXPECT_EQ(descriptor.Dacl, nullptr);
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
  // The flag matters with a null DACL: present and null grants everyone full access, which differs
  // from having no DACL set.
  EXPECT_EQ(descriptor.Control, SE_DACL_PRESENT);
  EXPECT_FALSE(InitializeSecurityDescriptor(&descriptor, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));

  // A self-relative descriptor holds offsets, not pointers: no DACL can be set in it.
  PSECURITY_DESCRIPTOR relative = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(W("D:").c_str(), 1, &relative, nullptr));
  EXPECT_FALSE(SetSecurityDescriptorDacl(relative, TRUE, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
  LocalFree(relative);
}

}  // namespace

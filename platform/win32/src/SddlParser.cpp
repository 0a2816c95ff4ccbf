#include "SddlParser.h"

#include <cstring>
#include <optional>

#include "Win32Error.h"

namespace QuorWin32 {

namespace {

struct Ace {
  BYTE type;
  BYTE flags;
  DWORD mask;
  std::vector<BYTE> sid;
};

// SID binary form: revision 1, sub-authority count, 6-byte big-endian
// identifier authority, 32-bit little-endian sub-authorities.
std::vector<BYTE> MakeSid(uint64_t authority, const std::vector<uint32_t>& subs) {
  std::vector<BYTE> sid{1, static_cast<BYTE>(subs.size())};
  for (int shift = 40; shift >= 0; shift -= 8) sid.push_back(static_cast<BYTE>(authority >> shift));
  for (uint32_t sub : subs) {
    for (int k = 0; k < 4; ++k) sid.push_back(static_cast<BYTE>(sub >> (8 * k)));
  }
  return sid;
}

std::optional<uint64_t> Number(const std::string& text, int base) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  return value;
}

std::optional<std::vector<BYTE>> ParseSid(const std::string& text) {
  struct Alias {
    const char* name;
    uint64_t authority;
    std::vector<uint32_t> subs;
  };
  static const Alias kAliases[] = {
      {"WD", 1, {0}},  {"CO", 3, {0}},  {"OW", 3, {4}},  {"SY", 5, {18}},       {"LS", 5, {19}},      {"NS", 5, {20}},
      {"AU", 5, {11}}, {"IU", 5, {4}},  {"AN", 5, {7}},  {"BA", 5, {32, 544}}, {"BU", 5, {32, 545}},
  };
  for (const auto& alias : kAliases) {
    if (text == alias.name) return MakeSid(alias.authority, alias.subs);
  }
  if (text.rfind("S-1-", 0) != 0) return std::nullopt;
  std::vector<uint64_t> parts;
  size_t start = 4;
  for (;;) {
    size_t dash = text.find('-', start);
    auto value = Number(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start), 10);
    if (!value) return std::nullopt;
    parts.push_back(*value);
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  if (parts.size() < 2 || parts.size() > 16 || parts[0] >= (1ull << 48)) return std::nullopt;
  std::vector<uint32_t> subs;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] > UINT32_MAX) return std::nullopt;
    subs.push_back(static_cast<uint32_t>(parts[i]));
  }
  return MakeSid(parts[0], subs);
}

std::optional<DWORD> ParseRights(const std::string& text) {
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    auto value = Number(text.substr(2), 16);
    if (!value || *value > UINT32_MAX) return std::nullopt;
    return static_cast<DWORD>(*value);
  }
  struct Right {
    const char* code;
    DWORD mask;
  };
  static const Right kRights[] = {{"FA", FILE_ALL_ACCESS},    {"FR", FILE_GENERIC_READ}, {"FW", FILE_GENERIC_WRITE},
                                  {"FX", FILE_GENERIC_EXECUTE}, {"GA", GENERIC_ALL},       {"GR", GENERIC_READ},
                                  {"GW", GENERIC_WRITE},        {"GX", GENERIC_EXECUTE}};
  if (text.empty() || text.size() % 2 != 0) return std::nullopt;
  DWORD mask = 0;
  for (size_t i = 0; i < text.size(); i += 2) {
    bool found = false;
    for (const auto& right : kRights) {
      if (text.compare(i, 2, right.code) == 0) {
        mask |= right.mask;
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return mask;
}

std::optional<BYTE> ParseAceFlags(const std::string& text) {
  struct Flag {
    const char* code;
    BYTE bit;
  };
  static const Flag kFlags[] = {{"OI", OBJECT_INHERIT_ACE},
                                {"CI", CONTAINER_INHERIT_ACE},
                                {"NP", NO_PROPAGATE_INHERIT_ACE},
                                {"IO", INHERIT_ONLY_ACE},
                                {"ID", INHERITED_ACE}};
  if (text.size() % 2 != 0) return std::nullopt;
  BYTE flags = 0;
  for (size_t i = 0; i < text.size(); i += 2) {
    bool found = false;
    for (const auto& flag : kFlags) {
      if (text.compare(i, 2, flag.code) == 0) {
        flags |= flag.bit;
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return flags;
}

Ace ParseAce(const std::string& body) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t semi = body.find(';', start);
    fields.push_back(body.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  if (fields.size() != 6 || !fields[3].empty() || !fields[4].empty()) Fail(ERROR_INVALID_ACL);
  Ace ace{};
  if (fields[0] == "A") {
    ace.type = ACCESS_ALLOWED_ACE_TYPE;
  } else if (fields[0] == "D") {
    ace.type = ACCESS_DENIED_ACE_TYPE;
  } else {
    Fail(ERROR_INVALID_ACL);
  }
  auto flags = ParseAceFlags(fields[1]);
  auto mask = ParseRights(fields[2]);
  auto sid = ParseSid(fields[5]);
  if (!flags || !mask || !sid) Fail(ERROR_INVALID_ACL);
  ace.flags = *flags;
  ace.mask = *mask;
  ace.sid = std::move(*sid);
  return ace;
}

// resize + memcpy rather than insert: GCC 12 at -O3 reports a false
// out-of-bounds copy for the insert of a small fixed-size record.
void Append(std::vector<BYTE>& out, const void* data, size_t bytes) {
  if (bytes == 0) return;
  size_t at = out.size();
  out.resize(at + bytes);
  std::memcpy(out.data() + at, data, bytes);
}

}  // namespace

std::vector<BYTE> ParseSddl(const std::string& text) {
  std::optional<std::vector<BYTE>> owner, group;
  bool daclPresent = false;
  bool nullDacl = false;
  bool protectedDacl = false;
  std::vector<Ace> aces;

  size_t pos = 0;
  while (pos < text.size()) {
    if (pos + 2 > text.size() || text[pos + 1] != ':') Fail(ERROR_INVALID_PARAMETER);
    const char part = text[pos];
    pos += 2;
    // A part runs to the next "X:" outside an ACE (no body contains a colon).
    size_t end = pos;
    int depth = 0;
    while (end < text.size()) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')') --depth;
      if (depth == 0 && end + 1 < text.size() && text[end + 1] == ':') break;
      ++end;
    }
    std::string body = text.substr(pos, end - pos);
    pos = end;
    if (part == 'O' || part == 'G') {
      auto sid = ParseSid(body);
      if (!sid) Fail(ERROR_INVALID_PARAMETER);
      (part == 'O' ? owner : group) = std::move(sid);
    } else if (part == 'D') {
      if (daclPresent) Fail(ERROR_INVALID_PARAMETER);
      daclPresent = true;
      size_t first = body.find('(');
      std::string flags = body.substr(0, first);
      if (flags == "NO_ACCESS_CONTROL") {
        nullDacl = true;
      } else {
        for (size_t i = 0; i < flags.size();) {
          if (flags.compare(i, 2, "AR") == 0 || flags.compare(i, 2, "AI") == 0) {
            i += 2;
          } else if (flags[i] == 'P') {
            protectedDacl = true;
            ++i;
          } else {
            Fail(ERROR_INVALID_PARAMETER);
          }
        }
      }
      size_t at = first;
      while (at != std::string::npos && at < body.size()) {
        if (body[at] != '(') Fail(ERROR_INVALID_ACL);
        size_t close = body.find(')', at);
        if (close == std::string::npos) Fail(ERROR_INVALID_ACL);
        aces.push_back(ParseAce(body.substr(at + 1, close - at - 1)));
        at = close + 1;
      }
      if (nullDacl && !aces.empty()) Fail(ERROR_INVALID_PARAMETER);
    } else {
      Fail(ERROR_INVALID_PARAMETER);  // no SACLs here
    }
  }

  std::vector<BYTE> out(sizeof(SECURITY_DESCRIPTOR_RELATIVE), 0);
  SECURITY_DESCRIPTOR_RELATIVE header{};
  header.Revision = SECURITY_DESCRIPTOR_REVISION;
  header.Control = SE_SELF_RELATIVE;
  if (owner) {
    header.Owner = static_cast<DWORD>(out.size());
    Append(out, owner->data(), owner->size());
  }
  if (group) {
    header.Group = static_cast<DWORD>(out.size());
    Append(out, group->data(), group->size());
  }
  if (daclPresent) {
    header.Control |= SE_DACL_PRESENT;
    if (protectedDacl) header.Control |= SE_DACL_PROTECTED;
    if (!nullDacl) {
      while (out.size() % 4 != 0) out.push_back(0);
      header.Dacl = static_cast<DWORD>(out.size());
      size_t aclStart = out.size();
      ACL acl{};
      acl.AclRevision = ACL_REVISION;
      acl.AceCount = static_cast<WORD>(aces.size());
      Append(out, &acl, sizeof acl);
      for (const auto& ace : aces) {
        ACE_HEADER aceHeader{ace.type, ace.flags, static_cast<WORD>(8 + ace.sid.size())};
        Append(out, &aceHeader, sizeof aceHeader);
        Append(out, &ace.mask, sizeof ace.mask);
        Append(out, ace.sid.data(), ace.sid.size());
      }
      size_t aclSize = out.size() - aclStart;
      if (aclSize > 0xFFFF || aces.size() > 0xFFFF) Fail(ERROR_INVALID_ACL);
      WORD size16 = static_cast<WORD>(aclSize);
      std::memcpy(out.data() + aclStart + offsetof(ACL, AclSize), &size16, sizeof size16);
    }
  }
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

}  // namespace QuorWin32

// The faults a stand-in service can be told to make on its request socket,
// so that clients can be tested against a peer that is late, silent or
// talks nonsense. Requests are numbered from 1 in the order they arrive.
#pragma once

#include <cstdint>
#include <string>

namespace QuorServices {

struct FaultPlan {
  enum class Fate { Answer, Drop, Garbage };

  int delayMs = 0;       // every reply this much late
  int dropEvery = 0;     // every Nth request is never answered (0: none)
  int garbageEvery = 0;  // every Nth reply is bytes that do not parse (0: none)

  // A request that is due to be dropped and to get garbage is dropped.
  Fate fateOf(uint64_t request) const noexcept;
};

// Eight bytes that no protocol message parses from: field 1, length
// delimited, says 127 bytes follow where six do. Different for each request,
// so a client cannot get by on recognising one pattern.
std::string GarbageReply(uint64_t request);

}  // namespace QuorServices

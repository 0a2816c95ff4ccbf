// Windows records nothing: see StartedServices.h.
#include "tests/support/StartedServices.h"

namespace QuorTest {

StartedServices StartedServices::Process(std::int64_t) { return StartedServices(); }

StartedServices StartedServices::ServicesIn(const std::filesystem::path&) { return StartedServices(); }

int StopServicesOfGoneStarters() { return 0; }

}  // namespace QuorTest

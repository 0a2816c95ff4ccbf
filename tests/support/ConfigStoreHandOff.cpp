// Linked into the test programs that hold the module's configuration store
// (through the object library quor_test_config_store): every configuration
// a test writes goes straight to the store.
#include "common/config/ConfigFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

[[maybe_unused]] const bool kHandOffInstalled =
    (QuorTest::SetConfigHandOff([] { Quor::ConfigFile::reloadForTests(); }), true);

}  // namespace

// Small helpers shared by the configuration tests. Every test case runs in a
// fresh process (QUOR_TEST_IN_FRESH_PROCESS), so each one starts without a
// configuration store and can write the file before the store first reads
// it. This program has no direct hand-off of the file to the store: it tests
// how the store reads the file itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"

namespace QuorConfigTest {

// The raw value of a key as the store sees it now (may reload the file).
std::optional<std::string> Lookup(const std::string& key);

// The configuration file's bytes, or nullopt when it does not exist.
std::optional<std::string> FileBytes();

// The LOG_SEND_PORT line that QuorTest::WriteConfig puts first.
std::string LogPortLine();

// Records of `logs` whose text contains `needle` and whose level is `level`.
int Count(const std::vector<QuorTest::CapturedLog>& logs, const std::string& needle, char level);

}  // namespace QuorConfigTest

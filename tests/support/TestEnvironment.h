// The per-process test environment: a private C: drive, a configuration file
// in it, and a log collector port. Set up by TestMain before any test runs.
#pragma once

#include <filesystem>
#include <string>

namespace QuorTest {

// The private drive of this test process (also in QUOR_DRIVE_C).
const std::filesystem::path& DriveC();

// <drive>/ProgramData/QUOR/QuorVR.config, the module's configuration file.
std::filesystem::path ConfigFilePath();

// Replaces the configuration file with exactly these lines. The test
// environment's own LOG_SEND_PORT line is kept unless `keepLogPort` is false.
void WriteConfig(const std::string& lines, bool keepLogPort = true);

// The port on which this process's LogCapture listens.
int LogPort();

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();

// The directory with the built programs and libraries (bin/, lib/).
std::filesystem::path BuildDir();

}  // namespace QuorTest

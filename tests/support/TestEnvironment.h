// The per-process test environment: a private C: drive, a configuration file
// in it, and a log collector port. Set up by TestMain before any test runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace QuorTest {

// The private drive of this test process (also in QUOR_DRIVE_C).
const std::filesystem::path& DriveC();

// <drive>/ProgramData/QUOR/QuorVR.config, the module's configuration file.
std::filesystem::path ConfigFilePath();

// Replaces the configuration file with exactly these lines. The test
// environment's own LOG_SEND_PORT line is kept unless `keepLogPort` is false.
// In a program that holds the module's configuration store (it links
// quor_test_config_store) the store takes the new values at once: it would
// otherwise keep what it read for up to 3 s, and a program run whole would
// hand one test the values of the test before.
void WriteConfig(const std::string& lines, bool keepLogPort = true);

// Installed by quor_test_config_store: makes the store take the file as it
// is now. Null in programs without a store.
void SetConfigHandOff(void (*handOff)());

// The configuration file's bytes, or nullopt when there is none, and putting
// them back (both as WriteConfig does, store included).
std::optional<std::string> ReadConfigBytes();
void RestoreConfigBytes(const std::optional<std::string>& bytes);

// The port on which this process's LogCapture listens.
int LogPort();

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();

// A port for a client that must find no service: bound without address
// reuse and never listening, so connections to it are refused as to a free
// port, while no socket on the machine can bind it as long as this lives. A
// port that is merely free can be bound meanwhile by a test running in
// parallel, whose peer then answers what was meant for nobody.
struct DeadPort {
  DeadPort();
  ~DeadPort();
  DeadPort(const DeadPort&) = delete;
  DeadPort& operator=(const DeadPort&) = delete;
  int port = 0;

 private:
  intptr_t socket_;
};

// The directory with the built programs and libraries (bin/, lib/).
std::filesystem::path BuildDir();

}  // namespace QuorTest

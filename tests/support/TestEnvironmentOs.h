// Between TestEnvironment.cpp, TestMain.cpp and the file of each OS
// (TestEnvironment_linux.cpp, TestEnvironment_windows.cpp): where the test
// drive and the module's files are. Test support only.
#pragma once

#include <filesystem>
#include <optional>

namespace QuorTest {

// Called once by TestMain before any test. A `fresh` environment gets a new
// configuration file; a child process (not fresh) shares its parent's.
void InitTestEnvironment(const std::filesystem::path& drive, int logPort, bool fresh);

namespace detail {

// --- Defined per OS ---------------------------------------------------------

// The C: drive of this test process: on Linux a private directory (made
// here, or handed down by the parent test process in QUOR_DRIVE_C, which a
// new one is published in); on Windows the C: drive of the Wine prefix the
// test runner gave the program. Empty when none could be made.
std::filesystem::path TestDrive();

// Called by TestMain after the tests: on Linux the private drive this
// process made goes (thousands of test processes a run would otherwise
// leave as many directories behind), unless a test failed, when it stays
// for a look and its path is printed; a drive handed down by a parent, and
// the Wine prefix's drive, stay as they are.
void ReleaseTestDrive(const std::filesystem::path& drive, bool passed);

// Called by TestMain last, and by a child process whose body has returned
// (ChildProcess.cpp): ends the test process with `status`. On Linux it
// returns, and main returns the status. On Windows the process ends at once,
// after every other thread has been suspended: an exit kills the other
// threads wherever they are (libzmq's I/O and reaper threads may be inside a
// socket call), and Wine's own teardown then needs locks that such a thread
// may have held; it hung for good now and then. Nothing the tests check
// happens after this.
void EndTestProcess(int status);

// The directory that holds the module's QUOR directory: ProgramData on
// `drive` on Linux, the system's common application data directory on
// Windows.
std::filesystem::path ProgramDataDir(const std::filesystem::path& drive);

// The build directory that the test runner named, where its path means
// something to this process.
std::optional<std::filesystem::path> BuildDirFromRunner();

}  // namespace detail
}  // namespace QuorTest

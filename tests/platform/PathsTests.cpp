#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/logging/LogStream.h"
#include "common/platform/Paths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Portable.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

const std::string kSeparator(1, static_cast<char>(fs::path::preferred_separator));

TEST(ExePath, FullPathAndDirectory) {
  const std::string exe = QuorTest::ThisProgram().string();
  EXPECT_EQ(Quor::ExePath(true), exe);
  EXPECT_EQ(Quor::ExePath(false), fs::path(exe).parent_path().string() + kSeparator);
}

TEST(ExePath, DirectoryPartForms) {
  struct Case {
    std::string path, directory;
  };
  const Case cases[] = {
      {"C:\\Apps\\game.exe", "C:\\Apps\\"},
      {"/usr/lib/game", "/usr/lib/"},
      {"exepatherror/exepath", "exepatherror/"},
      {"C:\\Apps/sub\\game.exe", "C:\\Apps/sub\\"},
      {"game.exe", "game.exe"},
      // A separator as the very first character does not count.
      {"/game", "/game"},
      {"\\game", "\\game"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quor::DirectoryPart(c.path), c.directory) << c.path;
}

// The common data directory is shared by every user's processes, so it (and
// only it) is made writable for everyone; other directories get the default.
TEST(CommonAppDataDir, CreatedWithEveryoneAccessOnlyForItself) {
  const fs::path programData = QuorTest::DriveC() / "ProgramData";
  const std::string dir = Quor::CommonAppDataDir(false);
  EXPECT_EQ(dir, (programData / "QUOR").string() + kSeparator);

  // The log sender reads its port from the configuration file in there:
  // start it before the directory goes.
  Quor::SendLog(Quor::LogLevel::Debug, "before removing ProgramData");
  fs::remove_all(QuorTest::kProgramDataIsPrivate ? programData : programData / "QUOR");
  // Windows test programs share a drive: another one may have left this.
  const fs::path other = QuorTest::DriveC() / "Other" / "Deeper";
  fs::remove_all(other.parent_path());
  QuorTest::SetCreationMask(022);
  QuorTest::LogCapture::instance().collect();
  EXPECT_EQ(Quor::CommonAppDataDir(true), dir);
  ASSERT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(QuorTest::LogCapture::instance().count("Creating common app data dir: " + dir, 'D'), 1);

  Quor::CreateDirectories(other.string() + kSeparator);
  ASSERT_TRUE(fs::is_directory(other));
  EXPECT_TRUE(QuorTest::HasDefaultAccess(other));

  // Existing directories are no error, on either path.
  EXPECT_NO_THROW(Quor::CreateDirectory(dir));
  EXPECT_NO_THROW(Quor::CreateDirectory(other.string()));
  EXPECT_NO_THROW(Quor::CommonAppDataDir(true));

  if (!QuorTest::KeepsAccessLists()) GTEST_SKIP() << "this system keeps no access lists (Wine): see Portable.h";
  EXPECT_TRUE(QuorTest::EveryoneCanWrite(dir));
  EXPECT_FALSE(QuorTest::EveryoneCanWrite(other));
  if (QuorTest::kProgramDataIsPrivate) {
    EXPECT_FALSE(QuorTest::OthersCanWrite(programData));
  }
}

TEST(CreateDirectory, MissingParentIsAnError) {
  const fs::path orphan = QuorTest::DriveC() / "missing-parent" / "child";
  EXPECT_THROW(Quor::CreateDirectory(orphan.string()), std::exception);
  EXPECT_FALSE(fs::exists(orphan));
}

TEST(JoinPath, AddsOneSeparator) {
  EXPECT_EQ(Quor::JoinPath("/data", "QUOR"), "/data" + kSeparator + "QUOR");
  EXPECT_EQ(Quor::JoinPath("/data/", "QUOR"), "/data/QUOR");
  EXPECT_EQ(Quor::JoinPath("C:\\data\\", "QUOR"), "C:\\data\\QUOR");
  EXPECT_EQ(Quor::JoinPath("", "QUOR"), "QUOR");
}

}  // namespace

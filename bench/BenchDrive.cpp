/*
 * Picks the folder that stands for drive C: the one the environment names when no configuration
 * text is given, else a fresh temporary one, published through the same variable and deleted with
 * the object.
 */
#include "bench/BenchDrive.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace {

[[noreturn]] void NoDrive(const std::string& why) {
  std::fprintf(stderr, "unable to prepare a private drive: %s\n", why.c_str());
  std::exit(2);
}

}  // namespace

BenchDrive::BenchDrive(const std::string& config) {
  if (const char* named = std::getenv("QUOR_DRIVE_C"); named != nullptr && config.empty()) {
    path_ = named;
    return;
  }
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "quor-bench-XXXXXX").string();
  // mkdtemp replaces the six X in place, so afterwards pattern holds the real folder name.
  if (error || mkdtemp(pattern.data()) == nullptr) NoDrive("no temporary folder to make it in");
  path_ = pattern;
  owned_ = true;
  // Must come before WriteConfig, which finds the drive through this variable and not through
  // path_.
  setenv("QUOR_DRIVE_C", path_.c_str(), 1);
  if (!config.empty() && !WriteConfig(config)) NoDrive("the configuration file could not be written");
}

BenchDrive::~BenchDrive() {
  if (!owned_) return;
  std::error_code ignored;  // a file still open elsewhere is no reason to fail the run
  std::filesystem::remove_all(path_, ignored);
}

bool BenchDrive::WriteConfig(const std::string& config) {
  const char* drive = std::getenv("QUOR_DRIVE_C");
  if (drive == nullptr) return false;
  const std::filesystem::path dir = std::filesystem::path(drive) / "ProgramData" / "QUOR";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return false;
  std::ofstream out(dir / "QuorVR.config", std::ios::binary | std::ios::trunc);
  out << config;
  // A failed open or write leaves the stream failed, so this one test covers both and the flush.
  return static_cast<bool>(out.flush());
}

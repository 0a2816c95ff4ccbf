// Keeps the module's configuration and log files of a benchmark run out of
// the user's home: a private C: drive unless QUOR_DRIVE_C names one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline void UseBenchDrive() {
  if (std::getenv("QUOR_DRIVE_C")) return;
  static const std::string drive = (std::filesystem::temp_directory_path() / "quor-bench-drive").string();
  std::filesystem::create_directories(drive);
  setenv("QUOR_DRIVE_C", drive.c_str(), 1);
}

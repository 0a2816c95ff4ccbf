// A private C: drive for one benchmark run, so that the module's
// configuration and log files stay out of the user's home and parallel runs
// stay apart: made under the temporary folder, named in QUOR_DRIVE_C for this
// process and every process it starts, removed when the run ends.
#pragma once

#include <filesystem>
#include <string>

class BenchDrive {
 public:
  // `config`: the text of ProgramData/QUOR/QuorVR.config; none writes no
  // file, and then a drive the caller named in QUOR_DRIVE_C is used as it is
  // (and kept). A run that cannot have a drive measures nothing: the program
  // says so and exits with 2.
  explicit BenchDrive(const std::string& config = {});
  ~BenchDrive();
  BenchDrive(const BenchDrive&) = delete;
  BenchDrive& operator=(const BenchDrive&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }

  // Replaces the configuration file of the drive in QUOR_DRIVE_C (a
  // benchmark that needs a port of its own writes it before it starts).
  static bool WriteConfig(const std::string& config);

 private:
  std::filesystem::path path_;
  bool owned_ = false;
};

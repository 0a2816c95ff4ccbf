// The machine-wide configuration file: key=value lines, re-read while the
// process runs, with values written back through set().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/config/ConfigReport.h"
#include "common/platform/Exclusive.h"
#include "common/platform/Optional.h"

namespace Quor {

// One per process, created on first use and never destroyed.
//
// Locks: lastLoad_ before options_, never the other way round. options_ is
// held only for a search or a swap; reports are logged with no lock held, so
// the log sink may itself read the configuration.
class ConfigFile {
 public:
  struct Option {
    std::string key;              // exact bytes from the file
    Optional<std::string> value;  // empty: looked up, but not in the file
    bool accessed = false;        // false after every load; set by the first lookup
  };

  // The first reload waits this long after a load, and happens only when a key
  // is read a second time: the first read of each key after a load is served
  // from memory.
  static constexpr int64_t kReloadIntervalNs = 3'000'000'000;
  // set() reloads first when the last load is older than this.
  static constexpr int64_t kSetReloadIntervalNs = 500'000'000;

  static ConfigFile& instance();

  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  // True, with out set, when the key has a value. May reload the file first
  // (allowReload, key already read since the last load, interval passed).
  bool lookup(const std::string& key, std::string& out, bool allowReload);

  // Stores the value and rewrites the whole file (comments and invalid lines
  // of the old file are not kept). Nothing is written when the value is
  // unchanged, or when the key is unknown and isDefault is true. A failed
  // write throws after the report has been logged; the value stays set in
  // memory.
  void set(const std::string& key, const std::string& valueText, bool isDefault);
  void set(const std::string& key, int value, bool isDefault);

  const std::string& path() const noexcept { return path_; }

  // For tests, which rewrite the file and want the values in use at once: a
  // store that exists loads the file now, whatever the interval, and drops
  // the report (the test knows what it wrote). A store not yet created reads
  // the file at its first use anyway, so nothing is created here.
  static void reloadForTests();

 private:
  ConfigFile();

  // Caller holds lastLoad_ (passed in as its accessor).
  void load(Exclusive<int64_t>::Accessor& lastLoad, ConfigReport& report, bool first) noexcept;

  const std::string path_;
  Exclusive<std::vector<Option>> options_;
  Exclusive<int64_t> lastLoad_{int64_t{0}};
};

}  // namespace Quor

/*
 * Keeps the settings in memory as a list of options, each marked once it has been read since the
 * last load. lookup answers from that list and turns to the disk only for a repeated read, while
 * set changes the list and then writes all of it back. Loads and writes both run with lastLoad_
 * held, which keeps them from overlapping within the process. Messages of lookup and set gather in
 * a ConfigReport that is emitted after the locks are released.
 */
#include "common/config/ConfigFile.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include "common/config/ConfigParse.h"
#include "common/errors/CurrentExceptionText.h"
#include "common/platform/Clock.h"
#include "common/platform/MappedFile.h"
#include "common/platform/Paths.h"
#include "common/platform/ThreadName.h"

namespace Quor {

namespace {

using Options = std::vector<ConfigFile::Option>;

// Set once the store has been created; read by reloadForTests only.
std::atomic<ConfigFile*> gCreated{nullptr};

// The pointer is good only while options_ stays locked and the vector does not grow; null means
// the key has no entry.
ConfigFile::Option* Find(Options& options, const std::string& key) {
  for (auto& option : options) {
    if (option.key == key) return &option;
  }
  return nullptr;
}

bool CopyValue(const ConfigFile::Option& option, std::string& out) {
  if (!option.value) return false;
  out = *option.value;
  return true;
}

// Parses the file's bytes into options; problems go into the report and the
// offending line is skipped.
Options Parse(std::string_view content, ConfigReport& report) {
  std::vector<std::string> problems;
  Options options;
  for (ConfigEntry& entry : ParseConfigText(content, &problems)) {
    options.push_back(ConfigFile::Option{std::move(entry.key), Optional<std::string>(std::move(entry.value)), false});
  }
  for (const std::string& problem : problems) report.add(LogLevel::Warning, problem);
  return options;
}

// Entries without a value are left out, so a key that was merely looked up does not count as a
// change. The map sorts by key, so reordered lines do not either.
std::map<std::string, std::string> Pairs(const Options& options) {
  std::map<std::string, std::string> pairs;
  for (const auto& option : options) {
    if (option.value) pairs.emplace(option.key, *option.value);
  }
  return pairs;
}

}  // namespace

ConfigFile& ConfigFile::instance() {
  // Never destroyed: threads of the module may read settings during exit.
  static ConfigFile* const file = new ConfigFile();
  return *file;
}

ConfigFile::ConfigFile() : path_(CommonAppDataDir(false) + "QuorVR.config") {
  auto report = std::make_unique<ConfigReport>();
  {
    auto lastLoad = lastLoad_.lock();
    load(lastLoad, *report, true);
  }
  gCreated.store(this);
  // The first report is logged from its own thread: logging may read the
  // configuration, and this constructor runs inside the one-time
  // initialisation of instance().
  try {
    std::thread([report = std::move(report)] {
      SetThreadName("ConfigReport");
      report->emit();
    }).detach();
  } catch (...) {
    // Without a thread the first report is dropped; the settings still work.
  }
}

void ConfigFile::load(Exclusive<int64_t>::Accessor& lastLoad, ConfigReport& report, bool first) noexcept {
  const int depth = report.depth();
  try {
    report.add(LogLevel::Debug, std::string(first ? "Loading" : "Reloading") + " config at " + path_ + "\n");
    report.indent();

    Options loaded;
    MappedFile file;
    if (!file.open(path_, false)) {
      report.add(LogLevel::Debug, "No config file\n");
    } else {
      auto bytes = file.data();
      loaded = Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), report);
    }

    // Taken before the swap below, which leaves loaded empty.
    auto fresh = Pairs(loaded);
    Options previous;
    {
      auto options = options_.lock();
      previous.swap(*options);
      options->swap(loaded);
    }

    // When open() returned false, fresh is empty: values held until now are gone from memory, and
    // that counts as a change.
    if (!first && fresh == Pairs(previous)) {
      report.add(LogLevel::Debug, "No changes\n");
      report.setNoChanges();
    } else {
      for (const auto& [key, value] : fresh) report.add(LogLevel::Debug, key + " = " + value + "\n");
    }
    *lastLoad = SteadyNowNs();
    report.setDepth(depth);
  } catch (...) {
    // The time is stamped after a failure too, so a file that cannot be loaded is tried again only
    // after the interval, not at each lookup. An error before the swap leaves the previous options
    // in use.
    try {
      *lastLoad = SteadyNowNs();
      report.add(LogLevel::Error, "Config file error: " + CurrentExceptionText() + "\n");
    } catch (...) {
    }
    report.setDepth(depth);
  }
}

void ConfigFile::reloadForTests() {
  ConfigFile* file = gCreated.load();
  if (!file) return;
  ConfigReport dropped;
  auto lastLoad = file->lastLoad_.lock();
  file->load(lastLoad, dropped, false);
}

bool ConfigFile::lookup(const std::string& key, std::string& out, bool allowReload) {
  auto options = options_.lock();
  Option* option = Find(*options, key);
  if (!option) {
    // Remembers the miss as already read, so the next lookup of this key may reload and find a
    // line added since.
    options->push_back(Option{key, {}, true});
    return false;
  }
  if (!option->accessed) {
    option->accessed = true;
    return CopyValue(*option, out);
  }
  if (!allowReload) return CopyValue(*option, out);

  // lastLoad_ has to be taken before options_, so options_ is given up first. Another thread may
  // load in between, hence the fresh search through the nested call, whose false argument stops it
  // from reloading again. For a key already read, a lookup 2 s after the load answers from memory,
  // and one after 3.5 s loads first.
  options.unlock();
  ConfigReport report;
  bool found;
  {
    auto lastLoad = lastLoad_.lock();
    if (SteadyNowNs() - *lastLoad > kReloadIntervalNs) load(lastLoad, report, false);
    found = lookup(key, out, false);
  }
  report.emit();
  return found;
}

void ConfigFile::set(const std::string& key, int value, bool isDefault) { set(key, std::to_string(value), isDefault); }

void ConfigFile::set(const std::string& key, const std::string& valueText, bool isDefault) {
  ConfigReport report;
  std::exception_ptr failure;
  {
    auto lastLoad = lastLoad_.lock();
    try {
      report.add(LogLevel::Debug, "Setting " + key + " to " + valueText + "\n");
      report.indent();
      // The file is rewritten from memory, so without this, edits made to it since an older load
      // would be overwritten.
      if (SteadyNowNs() - *lastLoad > kSetReloadIntervalNs) load(lastLoad, report, false);

      std::string text;
      bool stored = false;
      {
        auto options = options_.lock();
        Option* option = Find(*options, key);
        if (option && option->value && *option->value == valueText) {
          report.add(LogLevel::Debug, "Value unchanged (not writing file)\n");
        } else if (option) {
          // An entry left by a lookup that found no value also ends here, so isDefault counts only
          // for a key with no entry at all.
          option->value = valueText;
          stored = true;
        } else if (isDefault) {
          report.add(LogLevel::Debug, "Value is default (not writing file)\n");
        } else {
          options->push_back(Option{key, Optional<std::string>(valueText), false});
          stored = true;
        }
        if (stored) {
          for (const auto& each : *options) {
            // Entries without a value stand for failed lookups and have no line in the file.
            if (each.value) text += each.key + "=" + *each.value + "\n";
          }
        }
      }
      // options_ is free again during the write, so first reads are not held up by the disk;
      // lastLoad_ is still held.
      if (stored) {
        CommonAppDataDir(true);
        report.add(LogLevel::Debug, "Writing " + std::to_string(text.size()) + " bytes to " + path_);
        WriteWholeFile(path_, text.data(), text.size());
      }
      report.outdent();
    } catch (...) {
      // Kept until the locks are gone and the report is out, then rethrown to the caller.
      failure = std::current_exception();
    }
  }
  report.emit();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace Quor

// Reads the check tables (HeaderTable.h) out of two object files, the list
// compiled against a stand-in's headers and against the reference headers,
// and reports every entry that differs. With --names, also fails for a macro
// with a value (include guards have none) that the stand-in headers define
// and the list of checks never mentions, so that a new name cannot slip in
// unchecked.
//
//   quor_header_compare STANDIN.o REFERENCE.o [--names CHECKS.cpp HEADER_DIR]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HeaderTable.h"

namespace {

using Rows = std::vector<std::pair<std::string, int64_t>>;

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first well-formed table in the object's bytes.
std::optional<Rows> ReadTable(const std::string& bytes) {
  const std::string magic(QuorHeaders::kMagic);
  for (size_t at = bytes.find(magic); at != std::string::npos; at = bytes.find(magic, at + 1)) {
    const size_t head = sizeof(QuorHeaders::kMagic) + sizeof(uint64_t);
    if (at + head > bytes.size()) break;
    uint64_t count;
    std::memcpy(&count, bytes.data() + at + sizeof(QuorHeaders::kMagic), sizeof count);
    if (count == 0 || count > (bytes.size() - at - head) / sizeof(QuorHeaders::Entry)) continue;
    Rows rows;
    const char* entry = bytes.data() + at + head;
    for (uint64_t i = 0; i < count; ++i, entry += sizeof(QuorHeaders::Entry)) {
      std::string name(entry, strnlen(entry, QuorHeaders::kNameSize));
      int64_t value;
      std::memcpy(&value, entry + QuorHeaders::kNameSize, sizeof value);
      rows.emplace_back(std::move(name), value);
    }
    return rows;
  }
  return std::nullopt;
}

std::optional<Rows> Load(const char* path) {
  auto bytes = ReadFile(path);
  if (!bytes) {
    std::cerr << "cannot read " << path << "\n";
    return std::nullopt;
  }
  auto rows = ReadTable(*bytes);
  if (!rows) std::cerr << "no check table in " << path << "\n";
  return rows;
}

// Macros defined by the headers in `dir` that the checks file never names.
std::vector<std::string> Unmentioned(const char* checksPath, const char* dir) {
  auto checks = ReadFile(checksPath);
  if (!checks) return {std::string("(cannot read ") + checksPath + ")"};
  std::set<std::string> words;
  const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
  for (auto it = std::sregex_iterator(checks->begin(), checks->end(), word); it != std::sregex_iterator(); ++it)
    words.insert(it->str());
  std::vector<std::string> missing;
  const std::regex define(R"(^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)(\(|\s+\S))");
  for (const auto& file : std::filesystem::recursive_directory_iterator(dir)) {
    if (!file.is_regular_file() || file.path().extension() != ".h") continue;
    std::ifstream in(file.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, define) && !words.count(m[1].str()))
        missing.push_back(file.path().filename().string() + ": " + m[1].str());
    }
  }
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 6 && std::strcmp(argv[3], "--names") == 0)) {
    std::cerr << "usage: quor_header_compare STANDIN.o REFERENCE.o [--names CHECKS.cpp HEADER_DIR]\n";
    return 2;
  }
  auto standIn = Load(argv[1]);
  auto reference = Load(argv[2]);
  if (!standIn || !reference) return 1;
  int failures = 0;
  std::map<std::string, int64_t> byName(reference->begin(), reference->end());
  for (const auto& [name, value] : *standIn) {
    auto it = byName.find(name);
    if (it == byName.end()) {
      std::cout << name << ": missing from the reference object (rebuild the stand-in object?)\n";
      ++failures;
    } else if (it->second != value) {
      std::cout << name << ": stand-in " << value << ", reference " << it->second << "\n";
      ++failures;
    }
  }
  if (standIn->size() != reference->size()) {
    std::cout << "the objects hold " << standIn->size() << " and " << reference->size()
              << " entries: the stand-in object is older than the list of checks\n";
    ++failures;
  }
  if (argc == 6) {
    for (const auto& name : Unmentioned(argv[4], argv[5])) {
      std::cout << "not in the checks: " << name << "\n";
      ++failures;
    }
  }
  std::cout << standIn->size() << " entries compared, " << failures << " differences\n";
  return failures == 0 ? 0 : 1;
}

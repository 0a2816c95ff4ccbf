/*
 * Cuts the text at newlines and passes each line through a chain of checks; what survives becomes
 * an entry, in file order.
 */
#include "common/config/ConfigParse.h"

#include <boost/algorithm/string/trim.hpp>

#include <unordered_set>
#include <utility>

namespace Quor {

std::vector<ConfigEntry> ParseConfigText(std::string_view content, std::vector<std::string>* problems) {
  const auto problem = [problems](std::string text) {
    if (problems) problems->push_back(std::move(text));
  };
  std::vector<ConfigEntry> entries;
  std::unordered_set<std::string> defined;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    // A last line without a newline still counts; start then passes the end and the loop stops.
    if (end == std::string_view::npos) end = content.size();
    std::string line(content.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;

    // Also removes the carriage return of a CRLF line ending.
    boost::algorithm::trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      problem("No equals sign on line\n");
      continue;
    }
    // "A=b=c" gives the key "A" and the value "b=c".
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (key.empty()) {
      problem("Empty key\n");
      continue;
    }
    if (defined.count(key)) {
      problem("Duplicate key: " + key + "\n");
      continue;
    }
    if (value.empty()) {
      problem("Empty value for key " + key + "\n");
      continue;
    }
    // Recorded only once a value is accepted: "A=" followed by "A=1" yields 1, while the reverse
    // order reports a duplicate.
    defined.insert(key);
    entries.push_back(ConfigEntry{std::move(key), std::move(value)});
  }
  return entries;
}

}  // namespace Quor

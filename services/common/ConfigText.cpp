#include "services/common/ConfigText.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "common/config/ConfigParse.h"
#include "common/platform/Paths.h"

namespace QuorServices {

std::string ConfigFilePath() {
  try {
    return Quor::CommonAppDataDir(false) + "QuorVR.config";
  } catch (...) {
    return {};  // no ProgramData folder: no file to read
  }
}

ConfigValues ParseConfigText(std::string_view text) {
  ConfigValues values;
  for (Quor::ConfigEntry& entry : Quor::ParseConfigText(text)) values.emplace(std::move(entry.key), std::move(entry.value));
  return values;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace QuorServices

#include "common/config/Config.h"

#include <boost/lexical_cast.hpp>

#include <cctype>

#include "common/config/ConfigFile.h"
#include "common/errors/CurrentExceptionText.h"
#include "common/errors/ThrowStream.h"
#include "common/logging/LogStream.h"

namespace Quor {

namespace {

bool ParseBool(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "t" || text == "true") return true;
  if (text == "f" || text == "false") return false;
  (ThrowStream("invalid bool value ") << text).raise();
}

// The file's value converted by `convert`, or the default when the key has no
// value; a value that does not convert is logged and replaced by the default
// (the stored text is left as it is).
template <class T, class Convert>
T GetConfig(const std::string& key, const std::function<T()>& fallback, Convert convert) {
  try {
    std::string text;
    if (!ConfigFile::instance().lookup(key, text, true)) return fallback();
    return convert(text);
  } catch (...) {
    // The source name is historical; log readers filter on it.
    LogStream(LogLevel::Error, "Error processing config value: ")
        << key << " from " << "nsuserdefaults" << ": " << CurrentExceptionText();
  }
  return fallback();
}

ConfigOption<int> IntOption(const char* key, int defaultValue) {
  ConfigOption<int> option;
  option.get = [key, defaultValue] { return GetConfigInt(key, [defaultValue] { return defaultValue; }); };
  option.set = [key, defaultValue](int value) { ConfigFile::instance().set(key, value, value == defaultValue); };
  return option;
}

}  // namespace

int GetConfigInt(const std::string& key, const std::function<int()>& fallback) {
  return GetConfig<int>(key, fallback, [](const std::string& text) { return boost::lexical_cast<int>(text); });
}

float GetConfigFloat(const std::string& key, const std::function<float()>& fallback) {
  return GetConfig<float>(key, fallback, [](const std::string& text) { return boost::lexical_cast<float>(text); });
}

bool GetConfigBool(const std::string& key, const std::function<bool()>& fallback) {
  return GetConfig<bool>(key, fallback, [](const std::string& text) { return ParseBool(text); });
}

std::string GetConfigString(const std::string& key, const std::function<std::string()>& fallback) {
  return GetConfig<std::string>(key, fallback, [](const std::string& text) { return text; });
}

ConfigOption<int> CompositorClientPortOption() { return IntOption(ConfigKeys::COMPOSITOR_CLIENT_PORT, 8307); }

ConfigOption<int> RuntimeIpcPortOption() { return IntOption(ConfigKeys::RUNTIME_IPC_PORT, 5394); }

}  // namespace Quor

// The module's configuration file as the stand-in programs read it. They
// take only the few settings they share with the module, and must read them
// exactly as the module does, or a program would listen where the module
// never looks.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace QuorServices {

using ConfigValues = std::map<std::string, std::string, std::less<>>;

// $QUOR_DRIVE_C/ProgramData/QUOR/QuorVR.config here: the ProgramData known
// folder of the machine, as the module finds it.
std::string ConfigFilePath();

// The module's rules (common/config/ConfigParse.h); faulty lines are skipped.
ConfigValues ParseConfigText(std::string_view text);

// The whole file; nothing when it cannot be read (most often: there is none).
std::optional<std::string> ReadTextFile(const std::string& path);

}  // namespace QuorServices

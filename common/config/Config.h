// The machine-wide configuration: keys, typed getters, ConfigOption.
#pragma once

#include <functional>
#include <string>

namespace Quor {

namespace ConfigKeys {
inline constexpr const char* LOG_SEND_HOST = "LOG_SEND_HOST";
inline constexpr const char* LOG_SEND_PORT = "LOG_SEND_PORT";
inline constexpr const char* LOG_WRITE_TO_STDOUT = "LOG_WRITE_TO_STDOUT";
inline constexpr const char* COMPOSITOR_CLIENT_PORT = "COMPOSITOR_CLIENT_PORT";
inline constexpr const char* COMPOSITOR_CLIENT_SYNC_SUBMIT = "COMPOSITOR_CLIENT_SYNC_SUBMIT";
inline constexpr const char* AUTOSTART_SERVICE = "AUTOSTART_SERVICE";
inline constexpr const char* RUNTIME_SERVICE_NAME = "RUNTIME_SERVICE_NAME";
inline constexpr const char* RUNTIME_IPC_PORT = "RUNTIME_IPC_PORT";
inline constexpr const char* POSITION_TRACKING_CAMERA_HORIZ_OFFSET = "POSITION_TRACKING_CAMERA_HORIZ_OFFSET";
inline constexpr const char* POSITION_TRACKING_CAMERA_FLOOR_OFFSET = "POSITION_TRACKING_CAMERA_FLOOR_OFFSET";
inline constexpr const char* POSITION_TRACKING_CAMERA_DEPTH_OFFSET = "POSITION_TRACKING_CAMERA_DEPTH_OFFSET";
inline constexpr const char* OPENGL_ENABLE_DEBUG_OUTPUT = "OPENGL_ENABLE_DEBUG_OUTPUT";
inline constexpr const char* ALLOW_TRACE_LOGGING = "ALLOW_TRACE_LOGGING";
inline constexpr const char* TRACE_DLL_PATH = "TRACE_DLL_PATH";
inline constexpr const char* SYNC_SIGNAL_IS_PULSE = "SYNC_SIGNAL_IS_PULSE";
}  // namespace ConfigKeys

// Typed getters: the file's value, or the default function's result when the
// key has no value or its value does not convert (which is logged). Never throw.
int GetConfigInt(const std::string& key, const std::function<int()>& fallback);
float GetConfigFloat(const std::string& key, const std::function<float()>& fallback);
bool GetConfigBool(const std::string& key, const std::function<bool()>& fallback);
std::string GetConfigString(const std::string& key, const std::function<std::string()>& fallback);

// A setting handed to another component: read at each use through get.
template <class T>
struct ConfigOption {
  std::function<T()> get;
  std::function<void(T)> set;
};

// The two options of the module: the service ports.
ConfigOption<int> CompositorClientPortOption();  // COMPOSITOR_CLIENT_PORT, default 8307
ConfigOption<int> RuntimeIpcPortOption();        // RUNTIME_IPC_PORT, default 5394

}  // namespace Quor

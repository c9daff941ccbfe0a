#include "platform/render_policy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace oak {

std::optional<RenderPolicy> parseRenderPolicy(std::string_view name) {
  if (name == "never") return RenderPolicy::Never;
  if (name == "always") return RenderPolicy::Always;
  if (name == "default") return RenderPolicy::EngineDefault;
  return std::nullopt;
}

RenderPolicy chooseRenderPolicy(std::string_view setting, bool hardwareRenderer) {
  if (auto chosen = parseRenderPolicy(setting)) return *chosen;
  return hardwareRenderer ? RenderPolicy::EngineDefault : RenderPolicy::Never;
}

namespace {

bool softwareRequested() {
  const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  return value && *value && std::string_view(value) != "0" && std::string_view(value) != "false";
}

bool openable(const std::filesystem::path& node) {
  int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool hardwareRendererPresent() {
  if (softwareRequested()) return false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD") && openable(entry.path()))
      return true;
  }
  return false;
}

}  // namespace oak

#pragma once
// How the window's web view draws: with the GPU or on the processor alone.
// Measured on these machines, compositing through a software GL renderer
// costs most of a frame per key even on a short page (16 / 60 ms key to
// frame, median / p95, against 1 / 2 ms drawing without it), so where the GL
// renderer is software the web view draws without compositing; where a GPU
// is present it keeps the engine's own choice.
#include <optional>
#include <string_view>

namespace oak {

enum class RenderPolicy { EngineDefault, Never, Always };

// The setting's name, for OAKSCRIBE_HARDWARE_ACCELERATION; nothing for an
// unknown name.
std::optional<RenderPolicy> parseRenderPolicy(std::string_view name);

// The writer's setting when it names a policy ("never", "always", "default");
// otherwise "never" without a GPU and the engine's default with one.
RenderPolicy chooseRenderPolicy(std::string_view setting, bool hardwareRenderer);

// Whether a GPU renders GL here: a render node the process may open, and no
// request for software rendering (LIBGL_ALWAYS_SOFTWARE).
bool hardwareRendererPresent();

}  // namespace oak

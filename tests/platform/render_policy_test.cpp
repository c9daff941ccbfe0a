/*
 * Tests that a setting of never, always or default decides the policy outright, and that otherwise
 * hardware rendering gives EngineDefault and the lack of it Never.
 */
#include "platform/render_policy.h"

#include <gtest/gtest.h>

namespace oak {
namespace {

TEST(RenderPolicy, FollowsTheSettingElseTheRenderer) {
  struct Case {
    const char* setting;
    bool hardware;
    RenderPolicy expected;
  };
  const Case cases[] = {
      {"", false, RenderPolicy::Never},
      {"", true, RenderPolicy::EngineDefault},
      {"never", true, RenderPolicy::Never},
      {"always", false, RenderPolicy::Always},
      {"default", false, RenderPolicy::EngineDefault},
      // An unknown setting is no setting: the renderer decides.
      {"Never", true, RenderPolicy::EngineDefault},
      {"fast", false, RenderPolicy::Never},
  };
  for (const Case& c : cases) {
    // The message spells out the row, as the table has no name column.
    EXPECT_EQ(chooseRenderPolicy(c.setting, c.hardware), c.expected)
        << "setting \"" << c.setting << "\", hardware " << c.hardware;
  }
}

}  // namespace
}  // namespace oak

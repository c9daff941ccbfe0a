#pragma once
// The desktop bridge's message format: the page posts {"id", "op", "args"}
// and gets the outcome back through window.__oakscribe.settle(id, ok, payload).
// A call posted with "watch": true also hears window.__oakscribe.progress(id,
// report) while it runs, and the page may stop it with "shell.cancel" [id].
#include <optional>
#include <string>
#include <string_view>

#include "app/operation_table.h"
#include "core/progress.h"
#include "core/records.h"

namespace oak {

struct BridgeCall {
  Json id;                    // the page's number for the call
  std::string op;             // an operation name, or a shell facility
  Json args = Json::array();  // positional arguments, checked by the callee
  std::string problem;        // set when the message names no usable operation
  bool watch = false;         // the page wants progress and may cancel
};

// Nothing when the message has no numeric id: such a call cannot be answered.
// A message that cannot be read but starts with its id is answered with
// the reason, so the page's promise never waits forever.
std::optional<BridgeCall> parseBridgeCall(std::string_view text);

// The script that settles call `id` on the page.
std::string settleScript(const Json& id, bool ok, const Json& payload);
std::string settleScript(const Json& id, const CallOutcome& outcome);

// The script that tells the page how watched call `id` is getting on.
std::string progressScript(const Json& id, const ProgressReport& report);

}  // namespace oak

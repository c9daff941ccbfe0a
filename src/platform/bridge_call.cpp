#include "platform/bridge_call.h"

namespace oak {

std::optional<BridgeCall> parseBridgeCall(std::string_view text) {
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("id") || !message["id"].is_number()) {
    return std::nullopt;
  }
  BridgeCall call;
  call.id = message["id"];
  const Json& op = message.value("op", Json());
  if (!op.is_string() || op.get<std::string>().empty()) {
    call.problem = "the call names no operation";
    return call;
  }
  call.op = op.get<std::string>();
  // Arguments are passed on as sent; the operation table rejects a non-list.
  if (message.contains("args")) call.args = message["args"];
  return call;
}

std::string settleScript(const Json& id, bool ok, const Json& payload) {
  auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
  return "window.__oakscribe.settle(" + dump(id) + ", " + (ok ? "true" : "false") + ", " +
         dump(payload) + ");";
}

std::string settleScript(const Json& id, const CallOutcome& outcome) {
  if (outcome.status == CallStatus::ok) return settleScript(id, true, outcome.result);
  return settleScript(id, false, Json(outcome.error));
}

}  // namespace oak

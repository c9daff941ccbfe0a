/*
 * Translates between the page's JSON messages and the scripts that answer them. An incoming text
 * becomes a BridgeCall, and an outcome or progress report becomes a line of JavaScript carrying
 * the same id, which is how the page matches answers to calls. The functions keep no state.
 */
#include "platform/bridge_call.h"

#include "core/json.h"

namespace oak {

namespace {

// The id of a message the page wrote as {"id":N,…}, read without the rest.
std::optional<Json> leadingId(std::string_view text) {
  constexpr std::string_view kStart = "{\"id\":";
  if (!text.starts_with(kStart)) return std::nullopt;
  text.remove_prefix(kStart.size());
  std::size_t digits = 0;
  while (digits < text.size() && digits < 16 && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  // The number must end at a comma or brace: {"id":12, gives 12, while {"id":12.5 is refused at
  // the dot. A 17-digit id is refused too, since the scan stops after 16 digits and finds another
  // digit.
  if (digits == 0 || digits == text.size() || (text[digits] != ',' && text[digits] != '}')) {
    return std::nullopt;
  }
  return Json::parse(text.substr(0, digits));
}

// Invalid UTF-8 would make a strict dump throw; here it becomes the replacement character, so an
// answer can still be sent.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::optional<BridgeCall> parseBridgeCall(std::string_view text) {
  auto parsed = parseJSON(text);
  if (!parsed) {
    auto id = leadingId(text);
    if (!id) return std::nullopt;
    return BridgeCall{*id, "", Json::array(),
                      "the call could not be read: " + parsed.error().message};
  }
  const Json& message = *parsed;
  if (!message.is_object() || !message.contains("id") || !message["id"].is_number()) {
    return std::nullopt;
  }
  BridgeCall call;
  call.id = message["id"];
  // The null default sends a missing operation down the same path as one that is not a string.
  const Json& op = message.value("op", Json());
  if (!op.is_string() || op.get<std::string>().empty()) {
    call.problem = "the call names no operation";
    return call;
  }
  call.op = op.get<std::string>();
  // Arguments are passed on as sent; the operation table rejects a non-list.
  if (message.contains("args")) call.args = message["args"];
  // The comparison demands the boolean itself; 1 or "true" leaves the call unwatched.
  call.watch = message.value("watch", Json()) == true;
  return call;
}

std::string settleScript(const Json& id, bool ok, const Json& payload) {
  return "window.__oakscribe.settle(" + dump(id) + ", " + (ok ? "true" : "false") + ", " +
         dump(payload) + ");";
}

std::string settleScript(const Json& id, const CallOutcome& outcome) {
  if (outcome.status == CallStatus::ok) return settleScript(id, true, outcome.result);
  return settleScript(id, false, Json(outcome.error));
}

std::string progressScript(const Json& id, const ProgressReport& report) {
  return "window.__oakscribe.progress(" + dump(id) + ", " + dump(Json(report)) + ");";
}

}  // namespace oak

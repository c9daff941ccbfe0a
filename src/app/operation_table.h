#pragma once
// The single place that maps operation names and positional JSON arguments
// onto App's methods. The desktop bridge and the dev server both call it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"

namespace oak {

enum class CallStatus {
  ok,                // result holds the encoded result
  failed,            // the operation ran and failed: error holds its message
  badArguments,      // the arguments do not fit the operation: error says why
  unknownOperation,  // no operation of that name
};

struct CallOutcome {
  CallStatus status = CallStatus::ok;
  Json result;
  std::string error;
};

class OperationTable {
 public:
  explicit OperationTable(App& app);

  // Never throws; safe to call from several threads at once.
  CallOutcome call(const std::string& name, const Json& arguments) const;
  std::vector<std::string> names() const;

  using Handler = std::function<CallOutcome(const Json& arguments)>;

 private:
  std::map<std::string, Handler> handlers_;
};

}  // namespace oak

#pragma once
// The single place that maps operation names and positional JSON arguments
// onto the functions that do them. The desktop bridge and the dev server
// both call it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/progress.h"
#include "core/records.h"
#include "core/services.h"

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

// What each argument of an operation must be, in order: "text", "integer",
// "boolean", "record", "list of text" or "list of record".
using ArgumentKinds = std::vector<std::string>;

class OperationTable {
 public:
  explicit OperationTable(Services& services);

  // Never throws; safe to call from several threads at once.
  CallOutcome call(const std::string& name, const Json& arguments) const;
  // The same for a call the page watches: an operation that takes a
  // Progress reports to it and stops when it is cancelled.
  CallOutcome call(const std::string& name, const Json& arguments, Progress& progress) const;
  // Every operation by name, with the kinds of its arguments.
  std::map<std::string, ArgumentKinds> signatures() const;

  // The folder that an operation's first argument names, checked before
  // the operation runs.
  struct Place {
    Status (*check)(const std::string& path) = nullptr;  // none: it names no folder
    // The wrapper the operation puts around its own failures, so that a
    // refused folder reads the same.
    Error (*asFailure)(const Error& refused) = nullptr;
  };

  struct Operation {
    std::function<CallOutcome(Services&, Progress&, const Json& arguments)> run;
    ArgumentKinds argumentKinds;
    Place place;
  };

 private:
  Services& services_;
  std::map<std::string, Operation> operations_;
};

}  // namespace oak

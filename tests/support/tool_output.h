#pragma once
// The standard output of a tool a test needs to succeed (unzip, xmllint,
// pdftotext); a failure fails the test, with what the tool printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_process.h"

namespace oak::test {

inline std::string toolOutput(const std::vector<std::string>& argv) {
  const ProcessResult result = runProcess(argv, {});
  EXPECT_EQ(result.status, 0) << argv.at(0) << ": " << result.err << result.out;
  return result.out;
}

}  // namespace oak::test

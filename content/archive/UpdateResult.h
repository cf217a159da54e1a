#pragma once

// What a migration to another data version reports: success and its log lines.

#include <string>
#include <vector>

// The outcome of migrating a record to another data version: whether the
// target was reached by at least one step, and the lines the migration and
// its steps wrote, in order.
struct UpdateResult {
  bool Success = false;
  std::vector<std::string> Log;

  explicit UpdateResult(bool success) : Success(success) {}
  // Every line followed by "\n".
  std::string ToString() const {
    std::string out;
    for (const auto& line : Log) out += line + "\n";
    return out;
  }
};

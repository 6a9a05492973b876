// What the record-store benchmarks share: the dates their sample records
// carry and the temporary home each run fills and removes.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/dbase/table.h"

namespace quillary::bench {

// Spread over thirty years, every month and day of the month below 29.
inline dbase::Date DateOf(int i) {
  return dbase::Date{std::chrono::year(1990 + i % 30), std::chrono::month(unsigned(1 + i % 12)),
                     std::chrono::day(unsigned(1 + i % 28))};
}

// A directory of this process under the system's temporary one.
inline std::filesystem::path RunHome(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("quillary-" + name + "-" + std::to_string(::getpid()));
}

}  // namespace quillary::bench

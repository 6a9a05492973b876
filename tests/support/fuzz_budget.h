// The time and seed of a bounded fuzz run inside the test command, shared by
// the fuzz executables so a failing run can be repeated with its seed:
// QUILLARY_FUZZ_SECONDS and QUILLARY_FUZZ_SEED override the defaults.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <random>

// The readers own no memory by hand, and leak checking needs ptrace, which
// some build machines refuse. Included by one source of each fuzz executable.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace quillary::test {

inline int FuzzSeconds(int byDefault) {
  bool ok = false;
  const int s = qEnvironmentVariableIntValue("QUILLARY_FUZZ_SECONDS", &ok);
  return ok && s >= 0 ? s : byDefault;
}

inline uint32_t FuzzSeed() {
  bool ok = false;
  const uint32_t s = qEnvironmentVariable("QUILLARY_FUZZ_SEED").toUInt(&ok);
  return ok ? s : std::random_device{}();
}

}  // namespace quillary::test

// One libFuzzer program per check: TUNDRIX_FUZZ_TARGET names it.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_checks.h"

namespace {

// Finds the check whose name equals the compile-time TUNDRIX_FUZZ_TARGET; an unknown name aborts
// at the first input instead of fuzzing nothing.
tundrix::fuzz::FuzzTarget Target() {
    for (const auto& t : tundrix::fuzz::FuzzTargets())
        if (std::strcmp(t.name, TUNDRIX_FUZZ_TARGET) == 0) return t;
    std::fprintf(stderr, "no fuzz target %s\n", TUNDRIX_FUZZ_TARGET);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the lookup runs only once, on the first input.
    static const tundrix::fuzz::FuzzTarget target = Target();
    const std::string fault = target.check(tundrix::fuzz::Bytes(data, size));
    // Any non-empty fault aborts, so libFuzzer records the input as a crash.
    if (!fault.empty()) {
        std::fprintf(stderr, "fuzz_%s: %s\n", target.name, fault.c_str());
        std::abort();
    }
    return 0;
}

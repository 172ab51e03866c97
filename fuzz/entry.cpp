// libFuzzer entry of one target; WD_FUZZ_TARGET names it (set by CMake).
#include "check.h"

#include <cstdio>
#include <cstdlib>

namespace wd::fuzz {
void Failure(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}
} // namespace wd::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return wd::fuzz::WD_FUZZ_TARGET(data, size);
}

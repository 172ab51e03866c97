#pragma once
// Property checks inside the fuzz targets. Under libFuzzer a failed check stops the run with a
// crash input; in the regression test it is reported as a test failure.
#include <cstddef>
#include <cstdint>

namespace wd::fuzz {

void Failure(const char* what, const char* file, int line);

// The targets; each takes any bytes and checks its parser's properties.
int YearAnswer(const std::uint8_t* data, std::size_t size);
int CliArgs(const std::uint8_t* data, std::size_t size);
int Ical(const std::uint8_t* data, std::size_t size);

} // namespace wd::fuzz

#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::wd::fuzz::Failure(#cond, __FILE__, __LINE__);                                                            \
    } while (0)

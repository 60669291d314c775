// Number forms of the result files, with "." as decimal separator whatever the locale.
#pragma once

#include <cstdint>
#include <string>

namespace pallvane {

// "%2.5e" with an exponent of at least three digits: 1.23456e-002. Non-finite values are written
// "inf", "-inf" or "nan".
void AppendScientific(std::string& out, double value);

// "%2.5f": -0.25000.
void AppendFixed5(std::string& out, double value);

// The shortest text that reads back as `value`: 0.01, -10, 2.5.
void AppendShortest(std::string& out, double value);

// "%02d:%02d:%02d" of t / 3600, (t mod 3600) / 60, t mod 60.
void AppendClock(std::string& out, int32_t seconds);

}  // namespace pallvane

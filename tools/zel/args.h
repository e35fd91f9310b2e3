// Argument values of the zel front end, read by one set of rules in every
// command:
// - a whole number is an optional sign and decimal digits, or "0x" and hex
//   digits (a leading 0 is decimal, never octal), with nothing around it;
// - a number is what strtod reads (decimal, exponent, hex), finite, with
//   nothing around it ("inf" and "nan" are refused).
#pragma once
#include <cstdint>
#include <string>

namespace zel::tool {

// True and value set when text is a whole number from lo to hi.
bool ParseInteger(const std::string& text, long long lo, long long hi, long long& value);
bool ParseInteger(const std::string& text, int lo, int hi, int& value);

// True and value set when text is a finite number.
bool ParseNumber(const std::string& text, double& value);

// "a whole number from LO to HI" for a usage error.
std::string IntegerRange(long long lo, long long hi);

}  // namespace zel::tool

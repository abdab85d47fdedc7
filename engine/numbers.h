// Reading a decimal number from text exactly as std::from_chars does: the whole text, no leading
// space or '+', no hexadecimal, out of range is a failure; the decimal point is always '.'.
// Standard libraries without floating-point from_chars (clang's libc++, as a phone's compiler
// ships it) read through strtod in the "C" locale instead, whatever locale the host set.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace eng {

// Integers: from_chars is complete everywhere.
template <class Int>
bool parseWhole(std::string_view text, Int& out, int base = 10) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// The same through strtod in the "C" locale: what standard libraries without floating-point
// from_chars use. Compiled everywhere, so that every build's tests compare it with from_chars.
template <class Real>
bool parseDecimalWithStrtod(std::string_view text, Real& out) {
    static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>);
    if (text.empty()) return false;
    // strtod accepts more than from_chars: refuse what from_chars would not read.
    const char first = text.front();
    if (first == '+' || first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '\f' ||
        first == '\v')
        return false;
    const std::string_view digits = first == '-' ? text.substr(1) : text;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::string copy(text);  // strtod wants the end marked
    char* end = nullptr;
    errno = 0;
    Real value;
    if constexpr (std::is_same_v<Real, float>)
        value = strtof_l(copy.c_str(), &end, c);
    else
        value = strtod_l(copy.c_str(), &end, c);
    if (end != copy.c_str() + copy.size()) return false;
    // strtod says out of range for subnormal results too, which from_chars reads: only what
    // overflows or underflows to zero is refused.
    if (errno == ERANGE && (value == 0 || value > std::numeric_limits<Real>::max() ||
                            value < -std::numeric_limits<Real>::max()))
        return false;
    out = value;
    return true;
}

template <class Real>
bool parseDecimal(std::string_view text, Real& out) {
#if defined(__cpp_lib_to_chars)
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
#else
    return parseDecimalWithStrtod(text, out);
#endif
}

}  // namespace eng

/*
 * Byte-string helpers: search, cut, upper-case, trim and integer parsing. Positions count from 1,
 * which leaves 0 free to mean "not found". Copy and Trim return views into their argument, so its
 * bytes must outlive the result. Parsing reports bad input as an empty optional, and
 * NotAnIntegerMessage words the complaint for it.
 */
#include "text.h"

#include <algorithm>

namespace text {

// Find("b", "abc") is 2; an empty needle counts as not found.
std::int64_t Find(std::string_view needle, std::string_view haystack)
{
    if (needle.empty())
        return 0;
    const auto at = haystack.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

std::string_view Copy(std::string_view s, std::int64_t start, std::int64_t count)
{
    if (count <= 0)
        return {};
    // A start below 1 is moved to 1 without shortening the count: Copy("hello", -1, 3) is "hel". A
    // count past the end is cut by substr.
    const std::int64_t from = std::max<std::int64_t>(start, 1) - 1;
    if (from >= static_cast<std::int64_t>(s.size()))
        return {};
    return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

void UpperCase(std::string_view s, std::string &out)
{
    out.resize(s.size());
    char *dst = out.data();
    // A plain loop without branches: the compiler turns it into vector code.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Below 'a' the difference wraps to a huge unsigned number, so one compare checks both
        // ends: 'q' gives 16 and becomes 'Q', while 'A' and bytes above 127 stay.
        dst[i] = static_cast<char>(c - (static_cast<unsigned>(c - 'a') < 26u ? 32 : 0));
    }
}

std::string UpperCase(std::string_view s)
{
    std::string out;
    UpperCase(s, out);
    return out;
}

std::string_view Trim(std::string_view s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    // Control characters go as well as spaces. The cast keeps bytes above 127 from comparing as
    // negative where char is signed.
    while (begin < end && static_cast<unsigned char>(s[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32)
        --end;
    return s.substr(begin, end - begin);
}

namespace {

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A digit too large for the base is refused too: 'a' is 10, hence -1 in base 10.
    return v < base ? v : -1;
}

// Accumulates digits into a magnitude, rejecting an empty run, a stray
// character and anything beyond `limit`.
std::optional<std::uint64_t> ParseMagnitude(std::string_view digits, int base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = DigitValue(c, base);
        if (d < 0)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // Checked after each digit, so the value never exceeds a 32-bit limit before the next
        // multiplication and cannot overflow 64 bits.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

// Leading spaces are skipped, trailing ones make it fail. A sign is read only for decimals, so
// "-$1" fails, as does a bare "$".
std::optional<std::int32_t> ParseInt32(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);

    // Hexadecimal: the 32 bits are taken as they stand, so $FFFFFFFF is -1.
    for (std::string_view marker : {"$", "0x", "0X", "x", "X"}) {
        if (StartsWith(s, marker)) {
            const auto v = ParseMagnitude(s.substr(marker.size()), 16, 0xFFFFFFFFu);
            if (!v)
                return std::nullopt;
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
        }
    }

    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Negative numbers reach one further, to -2147483648; the magnitude is negated in 64 bits,
    // where that value fits.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const auto v = ParseMagnitude(s, 10, limit);
    if (!v)
        return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(*v);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string NotAnIntegerMessage(std::string_view s)
{
    std::string message = "'";
    message += s;
    message += "' is not a valid integer value";
    return message;
}

} // namespace text

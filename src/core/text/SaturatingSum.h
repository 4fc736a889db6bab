#pragma once

#include <cstdint>
#include <limits>

namespace orvandel {

// Sizes are what a volume or an archive declares, and a zip member may
// declare 2^63-1 bytes: sums and products of sizes stop at the largest
// value a signed 64-bit number holds (or the smallest, for the negative
// sizes a foreign catalogue may carry) instead of wrapping around.
inline constexpr std::int64_t kSaturatedBytes = std::numeric_limits<std::int64_t>::max();

constexpr std::int64_t addSaturated(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kSaturatedBytes : std::numeric_limits<std::int64_t>::min();
    return sum;
}

constexpr std::int64_t multiplySaturated(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : kSaturatedBytes;
    return product;
}

// Whether a total reached the largest value and stopped there: what it
// stands for is 8 EiB or more, and it is shown as "more than 8 EiB".
constexpr bool isSaturated(std::int64_t total)
{
    return total == kSaturatedBytes;
}

} // namespace orvandel

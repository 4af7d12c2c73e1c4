#pragma once

#include <cstdint>

namespace sonnelo {

// What a file of bytes takes on a volume that gives out whole allocation units of unit
// bytes (a FAT cluster, a fragment): bytes rounded up to whole units. A unit of 0 or 1
// counts the bytes as they are.
constexpr std::uint64_t allocatedBytes(std::uint64_t bytes, std::uint64_t unit)
{
    return unit <= 1 ? bytes : (bytes + unit - 1) / unit * unit;
}

}  // namespace sonnelo

#pragma once
// The program's own resources: the bytes of a resource by its type's folder and name
// ("sounds", "POSUN"), compiled into the program.

#include <cstdint>
#include <span>
#include <string_view>

// The resource's bytes, valid while the program runs; empty when there is no such
// resource. Names are matched exactly.
std::span<const std::uint8_t> ResourceBytes(std::string_view folder, std::string_view name);

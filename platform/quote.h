// Input quoted in a message: in double quotes, at most about 80 bytes of it, control bytes escaped,
// so that a huge or hostile value gives a short, printable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

inline constexpr size_t kQuotedBytes = 80;

// "text", or "first 80 bytes..." (N bytes) when longer; bytes below 0x20 and 0x7f as \xNN.
std::string quoted(std::string_view text, size_t maxBytes = kQuotedBytes);

}  // namespace plat

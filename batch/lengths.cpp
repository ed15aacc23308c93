#include "batch/lengths.h"

namespace quillora {

std::uint32_t CharacterCount(std::string_view utf8) {
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Continuation bytes add nothing, and CR LF is written as one space.
    if ((byte & 0xC0) == 0x80) continue;
    if (byte == '\n' && i > 0 && utf8[i - 1] == '\r') continue;
    ++count;
  }
  return count;
}

}  // namespace quillora

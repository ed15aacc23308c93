// The system clipboard, as far as the generate command needs it.
#pragma once

#include <string_view>

namespace quillora {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's content with `text` (GBK). Another program may hold the clipboard
  // for a moment, so the clipboard is tried for a bounded time, during which the window goes on
  // answering. False when it could not be opened within that time (the clipboard is then as it
  // was) or the memory for the text could not be had.
  virtual bool PutText(std::string_view text) = 0;
};

}  // namespace quillora

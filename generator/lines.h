// Cutting a list text into its lines.
#pragma once

#include <string_view>
#include <vector>

namespace quillora {

// Cuts at CR LF, at a lone LF and at a lone CR, the line ends an edit box shows as line breaks
// (a list pasted from another system keeps its own). An empty text has no line, a line end at
// the very end adds no empty line, a leading or doubled line end gives an empty line. The views
// point into `text`.
//
// Bytes are compared one by one: CR and LF are never part of a GBK character (trail bytes are
// 0x40 and above, the digits of the four-byte form 0x30 to 0x39) nor of a UTF-8 one, so the
// same cut serves the window's GBK texts and the UTF-8 texts of quillora-cli and the page.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace quillora

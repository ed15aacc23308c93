// The GBK converter of the browser (and of Node): TextDecoder("gbk") one way and its inverse,
// built from the decoder, the other (gbk.js). The twin of text/platform/ for the page.
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "text/encoding.h"
#include "text/utf8.h"

// Both return a malloc'd buffer (its size in *size) or null when the text does not convert;
// *bad is then the byte offset of the first character that does not.
EM_JS(char*, quillora_convert, (int to_gbk, const char* bytes, int size, int* out_size, int* bad), {
  const input = HEAPU8.slice(bytes, bytes + size);
  const result = to_gbk ? quilloraGbk.encodeUtf8(input) : quilloraGbk.decodeToUtf8(input);
  if (result.bad !== undefined) {
    HEAP32[bad >> 2] = result.bad;
    return 0;
  }
  const out = _malloc(result.bytes.length + 1);
  HEAPU8.set(result.bytes, out);
  HEAP32[out_size >> 2] = result.bytes.length;
  return out;
});

namespace quillora::text {
namespace {

bool Convert(bool to_gbk, std::string_view in, std::string& out, std::size_t* bad_offset) {
  int size = 0, bad = 0;
  char* bytes = quillora_convert(to_gbk, in.data(), static_cast<int>(in.size()), &size, &bad);
  if (!bytes) {
    if (bad_offset) *bad_offset = static_cast<std::size_t>(bad);
    return false;
  }
  out.assign(bytes, static_cast<std::size_t>(size));
  std::free(bytes);
  return true;
}

}  // namespace

bool GbkToUtf8(std::string_view gbk, std::string& utf8, std::size_t* bad_offset) {
  return Convert(false, gbk, utf8, bad_offset);
}

bool Utf8ToGbk(std::string_view utf8, std::string& gbk, std::size_t* bad_offset) {
  return Convert(true, utf8, gbk, bad_offset);
}

}  // namespace quillora::text

// The GBK converter on Linux: glibc's iconv, code set CP936, as code page 936 is on Windows.
// glibc's CP936 leaves out the codes that Windows gives to the Private Use Area (GBK's
// user-defined areas such as AAA1, and the codes it left unassigned); glibc's GB18030 gives
// them the same private-use characters, so those come from there.
#include <errno.h>
#include <iconv.h>

#include "text/encoding.h"
#include "text/gbk.h"
#include "text/utf8.h"

namespace quillora::text {

namespace {

bool IsPrivateUse(std::uint32_t code_point) {
  return code_point >= 0xE000 && code_point <= 0xF8FF;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `in`; false with the offset of the first byte that did not convert. With
  // `rescue`, a character that does not convert is handed to it, which appends its form and
  // says how many bytes of the input it took (0: none, the conversion fails there).
  template <typename Rescue>
  bool Run(std::string_view in, std::string& out, std::size_t* bad_offset, Rescue rescue) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      if (bad_offset) *bad_offset = 0;
      return false;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char chunk[4096];
    while (src_left > 0) {
      char* dst = chunk;
      std::size_t dst_left = sizeof chunk;
      const std::size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(chunk, static_cast<std::size_t>(dst - chunk));
      const std::size_t at = static_cast<std::size_t>(src - in.data());
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        const std::size_t taken = errno == EILSEQ ? rescue(in.substr(at), out) : 0;
        if (taken == 0) {
          if (bad_offset) *bad_offset = at;
          return false;
        }
        src += taken;
        src_left -= taken;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        continue;
      }
      // iconv counts irreversible conversions in r: those would be silent substitutions.
      if (r != static_cast<std::size_t>(-1) && r > 0) {
        if (bad_offset) *bad_offset = 0;
        return false;
      }
    }
    return true;
  }

  bool Run(std::string_view in, std::string& out) {
    return Run(in, out, nullptr, [](std::string_view, std::string&) { return std::size_t{0}; });
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8() {
  thread_local Converter converter("UTF-8", "CP936");
  return converter;
}

Converter& FromUtf8() {
  thread_local Converter converter("CP936", "UTF-8");
  return converter;
}

// A two-byte code that glibc's GB18030 reads as a private-use character: what Windows reads.
std::size_t RescueGbk(std::string_view rest, std::string& utf8) {
  thread_local Converter converter("UTF-8", "GB18030");
  std::string piece;
  if (rest.size() < 2 || !IsLeadByte(rest[0]) || !converter.Run(rest.substr(0, 2), piece) ||
      piece.size() != 3 || !IsPrivateUse(DecodeUtf8At(piece, 0).value)) {
    return 0;
  }
  utf8 += piece;
  return 2;
}

// A private-use character that glibc's GB18030 writes with two bytes: what Windows writes.
std::size_t RescueUtf8(std::string_view rest, std::string& gbk) {
  thread_local Converter converter("GB18030", "UTF-8");
  const CodePoint cp = DecodeUtf8At(rest, 0);  // a private-use character takes three bytes
  std::string piece;
  if (cp.length != 3 || !IsPrivateUse(cp.value) ||
      !converter.Run(rest.substr(0, cp.length), piece) || piece.size() != 2) {
    return 0;
  }
  gbk += piece;
  return cp.length;
}

}  // namespace

bool GbkToUtf8(std::string_view gbk, std::string& utf8, std::size_t* bad_offset) {
  return ToUtf8().Run(gbk, utf8, bad_offset, RescueGbk);
}

bool Utf8ToGbk(std::string_view utf8, std::string& gbk, std::size_t* bad_offset) {
  // glibc drops Unicode's tag characters (U+E0000 to U+E007F, F3 A0 80 80 to F3 A0 81 BF)
  // without a word, as if they were nothing; GBK has no form for them.
  for (std::size_t pos = utf8.find("\xF3\xA0"); pos != std::string_view::npos;
       pos = utf8.find("\xF3\xA0", pos + 1)) {
    if (pos + 3 < utf8.size() && (utf8[pos + 2] == '\x80' || utf8[pos + 2] == '\x81')) {
      if (!FromUtf8().Run(utf8.substr(0, pos), gbk, bad_offset, RescueUtf8)) return false;
      if (bad_offset) *bad_offset = pos;
      return false;
    }
  }
  return FromUtf8().Run(utf8, gbk, bad_offset, RescueUtf8);
}

}  // namespace quillora::text

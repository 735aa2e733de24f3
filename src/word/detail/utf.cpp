#include "word/detail/utf.h"

namespace word::detail {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

void appendUtf32(std::u32string& out, std::string_view in) {
  const std::size_t start = out.size();
  out.resize(start + in.size());  // room for ASCII, the common case
  char32_t* ascii = out.data() + start;
  std::size_t i = 0;
  const std::size_t n = in.size();
  for (; i < n && static_cast<unsigned char>(in[i]) < 0x80; ++i) ascii[i] = static_cast<unsigned char>(in[i]);
  out.resize(start + i);
  while (i < n) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (c > 0xF4) length = 0;
    char32_t value = length == 4 ? c & 0x07 : length == 3 ? c & 0x0F : c & 0x1F;
    bool valid = length > 0 && i + length <= n;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(in[i + k]);
      valid = continuation(next);
      value = (value << 6) | (next & 0x3F);
    }
    const char32_t minimum = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
    if (valid && value >= minimum && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
      out.push_back(value);
      i += length;
    } else {
      out.push_back(kReplacement);
      ++i;
      while (i < n && continuation(static_cast<unsigned char>(in[i]))) ++i;
    }
  }
}

std::u32string toUtf32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  appendUtf32(out, utf8);
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void appendUtf8(std::string& out, std::u32string_view text) {
  const std::size_t start = out.size();
  out.resize(start + text.size());  // room for ASCII, the common case
  char* ascii = out.data() + start;
  std::size_t done = 0;
  for (; done < text.size() && text[done] < 0x80; ++done) ascii[done] = static_cast<char>(text[done]);
  out.resize(start + done);
  for (char32_t c : text.substr(done)) appendUtf8(out, c);
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

}  // namespace word::detail

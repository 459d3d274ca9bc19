/*
 * Turns arbitrary bytes into XML character data one code point at a time. Decode reads a code
 * point or marks a single bad byte, AppendShown escapes markup characters and swaps control
 * characters for visible pictures, and AppendUtf8 writes the result back as UTF-8. XmlText,
 * ShownLength and ShortenedText all walk the bytes with the same Decode steps, so each character
 * ShownLength counts is one character or reference that XmlText emits.
 */
#include "map/draw/xml_text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xfffd;

// The code point that starts at `bytes[at]` and its length in bytes; a byte that starts no
// valid UTF-8 sequence, or a sequence of a code point XML forbids, gives kReplacement and 1.
char32_t Decode(std::string_view bytes, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
  // Set before any early return, so a kReplacement result always advances the caller by one byte
  // and the next byte gets its own chance to start a character.
  length = 1;
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return lead;
  std::size_t size = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  // Lead bytes 0xc0 and 0xc1 fall to the else branch, since they could only start an overlong
  // two-byte form.
  if (lead >= 0xc2 && lead <= 0xdf) {
    size = 2, code = lead & 0x1f, minimum = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    size = 3, code = lead & 0x0f, minimum = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    size = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  // A sequence cut off by the end of the input gives one replacement for its lead byte, and each
  // trailing byte is then decoded on its own.
  if (at + size > bytes.size()) return kReplacement;
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return kReplacement;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  // The minimum check rejects overlong forms: for example, 0xe0 0x80 0x80 decodes to 0, which is
  // below 0x800.
  if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code == 0xfffe ||
      code == 0xffff || (code >= 0x80 && code <= 0x9f)) {
    return kReplacement;
  }
  length = size;
  return code;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

void AppendShown(std::string& out, char32_t code) {
  switch (code) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += "&quot;";
      return;
    case '\'':
      out += "&apos;";
      return;
    default:
      break;
  }
  // Maps 0x00..0x1f onto U+2400..U+241F; for example, TAB 0x09 becomes U+2409.
  if (code < 0x20) code += 0x2400;  // the Control Pictures block
  if (code == 0x7f) code = 0x2421;
  AppendUtf8(out, code);
}

}  // namespace

std::string XmlText(std::string_view bytes) {
  std::string out;
  // A starting capacity only, since replacements, references and pictures take more bytes than
  // their input.
  out.reserve(bytes.size());
  for (std::size_t at = 0, length = 0; at < bytes.size(); at += length) {
    AppendShown(out, Decode(bytes, at, length));
  }
  return out;
}

std::size_t ShownLength(std::string_view bytes) {
  std::size_t characters = 0;
  for (std::size_t at = 0, length = 0; at < bytes.size(); at += length, ++characters) {
    Decode(bytes, at, length);
  }
  return characters;
}

std::string ShortenedText(std::string_view bytes, std::size_t max_characters) {
  if (ShownLength(bytes) <= max_characters) return XmlText(bytes);
  std::string out;
  std::size_t at = 0;
  // Keeps max_characters - 1 characters so that the ellipsis makes max_characters; for example, 7
  // characters at a limit of 6 keep 5. More characters than the limit exist here, so the loop
  // never reads past the end, and a limit of 0 or 1 gives only the ellipsis.
  for (std::size_t characters = 0, length = 0; characters + 1 < max_characters;
       ++characters, at += length) {
    AppendShown(out, Decode(bytes, at, length));
  }
  return out + "\u2026";
}

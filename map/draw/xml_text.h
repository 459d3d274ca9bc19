#pragma once
// File names as text of an SVG (XML) file.

#include <cstddef>
#include <string>
#include <string_view>

// `bytes` as XML character data that shows every byte: UTF-8 passes, markup characters become
// references (&amp; &lt; &gt; &quot; &apos;), control characters become their visible pictures
// (TAB as U+2409, CR as U+240D, ...; DEL as U+2421), and a byte that is not part of valid UTF-8
// (nor any code point XML forbids) becomes U+FFFD.
std::string XmlText(std::string_view bytes);

// The number of characters XmlText shows for `bytes` (a width for layout).
std::size_t ShownLength(std::string_view bytes);

// The first `max_characters` characters of `bytes`, with "…" in place of the rest when they are
// more; cut only between characters.
std::string ShortenedText(std::string_view bytes, std::size_t max_characters);

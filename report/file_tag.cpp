/*
 * Appends a file number in brackets, left-padded with spaces to three characters.
 */
#include "report/file_tag.h"

void AppendFileTag(std::string& text, std::size_t number) {
  const std::string digits = std::to_string(number);
  text.push_back('[');
  if (digits.size() < 3) text.append(3 - digits.size(), ' ');
  text.append(digits).push_back(']');
}

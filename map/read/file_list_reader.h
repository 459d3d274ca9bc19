#pragma once
// The first part of a report: its file list, up to the empty line and the first table's title.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_file.h"

// A report's file list and what was read beyond it.
struct FileListPart {
  std::vector<std::string> names;  // file k + 1's name, byte for byte
  bool crlf = true;                // the report's lines end in CR LF (else in LF)
  std::string after_title;         // the bytes read after the first table's title line
  std::uint64_t title_line = 0;    // the title's line number
};

// Reads `input` up to the first table's title, which the file list ends with, and takes the list
// apart. Memory is the list's bytes and one block more. Throws ReportError for a malformed list
// (or none), InputError when reading fails.
FileListPart ReadFileList(InputSource& input);

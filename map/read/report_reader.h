#pragma once
// Reads a pellando report as it streams: the numbered file list and the three tables.

#include "map/read/report.h"
#include "map/read/report_error.h"
#include "platform/input_file.h"

// Reads a whole report from `input`. The file list is held until its end is found (the empty
// line and the first table's title, whose line end tells the report's); the tables are read
// line by line into the values, so memory is the names plus 4 bytes a value. Throws ReportError
// for a malformed report, InputError when reading fails, std::bad_alloc when memory runs out.
Report ReadReport(InputSource& input);

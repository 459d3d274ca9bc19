#pragma once
// pellando-map's command line.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "map/draw/colour_scale.h"
#include "map/list/exact_decimal.h"
#include "report/report_format.h"

// What the picture is: SVG, or the page to explore (HTML).
enum class OutputFormat { kSvg, kHtml };

// What the command line asks for.
struct MapOptions {
  std::string input = "-";  // the report; "-" is standard input
  std::string output;       // the picture's file, "-" for standard output; empty: no picture
  OutputFormat format = OutputFormat::kSvg;  // by the output's name, or --format for "-"
  bool cluster = false;                      // --order cluster
  ColourRange range;                         // --range LOW:HIGH
  // The text on standard output; at most one kind of it in a run.
  std::size_t top = 0;                 // --top K: at most K pairs (or files); 0: no limit
  std::optional<std::string> near;     // --near NAME: the files nearest to NAME
  std::optional<ExactDecimal> min;     // --min VALUE: only pairs of overall value >= VALUE
  std::optional<ExactDecimal> groups;  // --groups VALUE: the groups cut at VALUE
  std::optional<Table> matrix;         // --matrix TABLE: one table's full square
  bool help = false;                   // --help: only the usage text
  bool version = false;                // --version: only the version line

  // True when the run lists pairs: --top or --min without --near.
  bool ListsPairs() const { return !near && (top > 0 || min); }
  // True when the run writes text to standard output.
  bool WritesText() const { return ListsPairs() || near || groups || matrix; }
};

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments (without the program name). Options: -o/--output FILE, --format svg|html,
// --order report|cluster, --range LOW:HIGH, --top K, --near NAME, --min VALUE, --groups VALUE,
// --matrix intra|inter|overall, --help/-h, --version; "--" ends them; one report argument at
// most. Long options take their value after "=" or as the next argument, -o also joined
// (-oFILE). The output's name says its format: .svg SVG, .html or .htm the page (in any letter
// case), any other a usage error; "-" and an existing device or FIFO (IsDeviceOutput) are SVG
// unless --format html. Text outputs: the pairs (--top, --min or both), the
// files near one (--near, with --top and --min as limits), the groups, or the matrix, one of
// them in a run; "-o -" goes with none. The first --help or --version wins over everything after
// it. Throws UsageError.
MapOptions ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string_view UsageText();

// The line --version prints.
std::string VersionLine();

#pragma once
// pellando-map's command line.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What the picture is: an SVG file, or the page to explore (HTML).
enum class OutputFormat { kSvg, kHtml };

// What the command line asks for.
struct MapOptions {
  std::string input = "-";  // the report; "-" is standard input
  std::string output;       // the picture's file, "-" for standard output; empty: no picture
  bool cluster = false;     // --order cluster
  std::size_t top = 0;      // --top K; 0: no list
  bool help = false;        // --help: only the usage text
  bool version = false;     // --version: only the version line
  // --format, else by the output's name
  OutputFormat format = OutputFormat::kSvg;
};

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments (without the program name). Options: -o/--output FILE, --format svg|html,
// --order report|cluster, --top K, --help/-h, --version; "--" ends them; one report argument at
// most. Without --format an output named *.html or *.htm is the page, any other SVG; a --format
// that an output's .svg, .html or .htm contradicts is an error.
// Long options take their value after "=" or as the next argument, -o also joined (-oFILE). The
// first --help or --version wins over everything after it. Throws UsageError.
MapOptions ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string_view UsageText();

// The line --version prints.
std::string VersionLine();

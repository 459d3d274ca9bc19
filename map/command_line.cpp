/*
 * Turns pellando-map's arguments into MapOptions. A single pass takes the report name: a bare
 * argument, "-", or anything after "--". Each option's value comes after "=", joined to -o, or
 * from the next argument, and unknown or repeated options are refused. --help and --version end
 * the pass at once. After the pass, checks require a picture or a text, forbid texts that cannot
 * be combined, and settle the picture's format from -o's extension, a device, or --format. Every
 * problem is thrown as a UsageError whose message quotes the bad argument.
 */
#include "map/command_line.h"

#include <algorithm>
#include <charconv>

#include "map/read/report.h"
#include "platform/output_file.h"

#ifndef PELLANDO_VERSION
// A build can define the version; without one the version line says "unknown".
#define PELLANDO_VERSION "unknown"
#endif

namespace {

// The K of --top; a number too large for the host means every pair.
std::size_t ParseCount(std::string_view text) {
  std::size_t value = 0;
  // from_chars alone would read "12abc" as 12. The digit check refuses such text and also tells an
  // overlong run of digits apart from other bad input: the overlong run comes back as the largest
  // size_t.
  const bool digits =
      !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (digits && result.ec == std::errc::result_out_of_range) return static_cast<std::size_t>(-1);
  // Empty text and 0 are refused along with any non-digit text.
  if (!digits || result.ec != std::errc() || value == 0) {
    throw UsageError("--top needs a whole number of pairs from 1 up, not \"" + std::string(text) +
                     "\"");
  }
  return value;
}

// The VALUE of --min or --groups.
ExactDecimal ParseValue(const std::string& option, const std::string& text) {
  const std::optional<ExactDecimal> value = ExactDecimal::Parse(text);
  if (!value) {
    throw UsageError(option + " takes a decimal from 0 to 1, such as 0.95, not \"" + text + "\"");
  }
  return *value;
}

// The LOW:HIGH of --range: shown values, LOW below HIGH.
ColourRange ParseRange(const std::string& text) {
  const std::string usage =
      "--range takes LOW:HIGH, two decimals from 0 to 1 with LOW below "
      "HIGH, such as 0.9:1, not \"" +
      text + "\"";
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) throw UsageError(usage);
  const std::optional<ExactDecimal> low = ExactDecimal::Parse(text.substr(0, colon));
  const std::optional<ExactDecimal> high = ExactDecimal::Parse(text.substr(colon + 1));
  if (!low || !high) throw UsageError(usage);
  // AsShown is empty for a decimal it cannot hold as a shown value; such an end is refused, not
  // rounded.
  if (!low->AsShown() || !high->AsShown()) {
    throw UsageError(
        "--range takes values of at most five decimals, as the report shows them, "
        "not \"" +
        text + "\"");
  }
  const ColourRange range{*low->AsShown(), *high->AsShown()};
  // Equal ends, such as 0.9:0.9, are refused as well.
  if (range.low >= range.high) throw UsageError(usage);
  return range;
}

// The extension of the last component of `name`, from its dot, in lower case ASCII; empty for
// none.
std::string LowerExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t separator = name.find_last_of("/\\");
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) {
    return "";
  }
  std::string extension(name.substr(dot));
  // Lowers ASCII only, whatever the locale: ".SVG" becomes ".svg" and other bytes are kept.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return extension;
}

// The format an output's name asks for, by its extension in any letter case; none for another.
std::optional<OutputFormat> FormatOfName(std::string_view name) {
  const std::string extension = LowerExtension(name);
  if (extension == ".svg") return OutputFormat::kSvg;
  if (extension == ".html" || extension == ".htm") return OutputFormat::kHtml;
  return std::nullopt;
}

std::string_view FormatWord(OutputFormat format) {
  return format == OutputFormat::kHtml ? "html" : "svg";
}

// The option that asks for the run's text, for messages.
std::string TextOption(const MapOptions& options) {
  if (options.matrix) return "--matrix";
  if (options.groups) return "--groups";
  if (options.near) return "--near";
  // When no other text was asked for, a nonzero top means --top was given; otherwise it was --min.
  return options.top > 0 ? "--top" : "--min";
}

// Checks that the text options ask for one output: --groups and --matrix stand alone.
void CheckTextOutputs(const MapOptions& options) {
  // Only one of --top, --near and --min is remembered, the first in this order, since the three
  // may go together.
  std::string given;  // the first text option so far
  if (options.top > 0) given = "--top";
  if (given.empty() && options.near) given = "--near";
  if (given.empty() && options.min) given = "--min";
  // --matrix is checked after --groups, so when both are given the message names --matrix first,
  // with --groups as the other.
  const std::pair<const char*, bool> alone_options[] = {{"--groups", options.groups.has_value()},
                                                        {"--matrix", options.matrix.has_value()}};
  for (const auto& [alone, asked] : alone_options) {
    if (!asked) continue;
    if (!given.empty()) {
      throw UsageError(std::string(alone) + " and " + given +
                       " ask for two texts; give one at a time (only --top, --near and --min "
                       "go together)");
    }
    given = alone;
  }
}

}  // namespace

MapOptions ParseCommandLine(const std::vector<std::string>& args) {
  MapOptions options;
  bool have_input = false;
  // -o and --output share the key "-o", so giving both counts as giving the output twice.
  std::vector<std::string> seen;  // the options given, to refuse one given twice
  std::optional<OutputFormat> format;
  bool have_range = false;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" means standard input, not an option. A second report name is refused, even after
    // "--".
    if (options_end || arg == "-" || !arg.starts_with("-")) {
      if (have_input) {
        throw UsageError("more than one report given: \"" + options.input + "\" and \"" + arg +
                         "\"");
      }
      options.input = arg;
      have_input = true;
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // --help and --version return before any later argument or check is looked at, so "--help
    // --bogus" still shows the help.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    if (arg == "--version") {
      options.version = true;
      return options;
    }
    // The option's name and its value: after "=", joined to -o, or the next argument.
    std::string name = arg;
    std::string value;
    bool has_value = false;
    // Only long options split at "="; "-o=x" instead takes the branch below and gets the value
    // "=x", and "-ofile" gets "file".
    if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
      name = arg.substr(0, arg.find('='));
      value = arg.substr(arg.find('=') + 1);
      has_value = true;
    } else if (arg.starts_with("-o") && arg.size() > 2) {
      name = "-o";
      value = arg.substr(2);
      has_value = true;
    }
    static const std::vector<std::string> kNames = {"-o",       "--output", "--format", "--order",
                                                    "--range",  "--top",    "--near",   "--min",
                                                    "--groups", "--matrix"};
    // The name is checked before any value is taken, so an unknown option never uses up the next
    // argument.
    if (std::find(kNames.begin(), kNames.end(), name) == kNames.end()) {
      throw UsageError("unknown option \"" + name + "\"");
    }
    if (!has_value) {
      if (i + 1 == args.size()) throw UsageError(name + " needs a value");
      // The next argument becomes the value even if it starts with "-": "--top -5" reaches
      // ParseCount and is refused there.
      value = args[++i];
    }
    const std::string key = name == "--output" ? "-o" : name;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
      throw UsageError(key == "-o" ? std::string("the output is given twice")
                                   : name + " is given twice");
    }
    seen.push_back(key);
    if (key == "-o") {
      if (value.empty()) throw UsageError(name + " needs a file name");
      options.output = value;
    } else if (name == "--format") {
      if (value != "svg" && value != "html") {
        throw UsageError("--format takes \"svg\" or \"html\", not \"" + value + "\"");
      }
      format = value == "html" ? OutputFormat::kHtml : OutputFormat::kSvg;
    } else if (name == "--order") {
      if (value != "report" && value != "cluster") {
        throw UsageError("--order takes \"report\" or \"cluster\", not \"" + value + "\"");
      }
      options.cluster = value == "cluster";
    } else if (name == "--range") {
      options.range = ParseRange(value);
      have_range = true;
    } else if (name == "--top") {
      options.top = ParseCount(value);
    } else if (name == "--near") {
      if (value.empty()) throw UsageError("--near needs a file name");
      options.near = value;
    } else if (name == "--min") {
      options.min = ParseValue(name, value);
    } else if (name == "--groups") {
      options.groups = ParseValue(name, value);
    } else {
      // Every other known name is --matrix here; its value must be one of the words of kTables.
      const auto table = std::find_if(kTables.begin(), kTables.end(),
                                      [&value](Table t) { return TableWord(t) == value; });
      if (table == kTables.end()) {
        throw UsageError("--matrix takes \"intra\", \"inter\" or \"overall\", not \"" + value +
                         "\"");
      }
      options.matrix = *table;
    }
  }
  CheckTextOutputs(options);
  // A run must ask for a picture, a text, or both.
  if (options.output.empty() && !options.WritesText()) {
    throw UsageError(
        "nothing to do: give -o FILE for a picture, or --top, --near, --min, --groups or "
        "--matrix for text");
  }
  if (options.output.empty()) {
    // --format and --range apply only to a picture, so without -o they are refused.
    if (format) throw UsageError("--format is the picture's: give -o - or -o FILE");
    if (have_range) throw UsageError("--range is the picture's colours: give -o FILE");
  } else if (options.output == "-") {
    if (options.WritesText()) {
      throw UsageError("-o - and " + TextOption(options) + " would both write to standard output");
    }
    options.format = format.value_or(OutputFormat::kSvg);
  } else {
    std::optional<OutputFormat> named = FormatOfName(options.output);
    // A device or FIFO is a destination, not a name with a format: SVG as for "-", or --format.
    if (!named && IsDeviceOutput(options.output)) named = format.value_or(OutputFormat::kSvg);
    if (!named) {
      // For a PNG the advice names the user's own files.
      std::string png = "map.png";
      std::string svg = "map.svg";
      // The user's own name goes into the suggested command only if it has no space or quote: for
      // example, -o out.png suggests "rsvg-convert -o out.png out.svg".
      if (LowerExtension(options.output) == ".png" &&
          options.output.find_first_of(" '\"") == std::string::npos) {
        png = options.output;
        svg = options.output.substr(0, options.output.size() - 4) + ".svg";
      }
      throw UsageError("-o " + options.output +
                       ": the name should end in .svg (a picture) or .html (a page to explore); "
                       "for a PNG, save one from the page (its PNG button) or convert the SVG: "
                       "rsvg-convert -o " +
                       png + " " + svg);
    }
    // An explicit --format must agree with the extension: "--format html -o map.svg" is refused.
    if (format && *format != *named) {
      throw UsageError("--format " + std::string(FormatWord(*format)) + " does not match -o " +
                       options.output);
    }
    options.format = *named;
  }
  return options;
}

std::string_view UsageText() {
  return "Usage: pellando-map [OPTION]... [REPORT]\n"
         "Draws a pellando report as heat maps, or gives what it holds as text.\n"
         "REPORT is a file that pellando wrote; without it, or for \"-\", standard input.\n"
         "\n"
         "Pictures:\n"
         "  -o, --output FILE   FILE.svg: the three maps as SVG; FILE.html: a page to\n"
         "                      explore them in a browser; \"-\": SVG on standard output\n"
         "      --format FORMAT svg or html (the page), for -o -\n"
         "      --order ORDER   order of the files along the axes and of --matrix:\n"
         "                      report (as numbered, the default) or cluster (average-\n"
         "                      linkage clustering, its dendrogram beside the maps)\n"
         "      --range LOW:HIGH  the values the colours span, such as 0.95:1; values\n"
         "                      outside take the end colours (default 0:1)\n"
         "\n"
         "Text on standard output, TAB-separated with a header line, one a run:\n"
         "      --top K         the K pairs with the highest overall values: overall,\n"
         "                      intra, inter, then tag and name of each file\n"
         "      --min VALUE     only pairs of an overall value of at least VALUE (0-1):\n"
         "                      alone all of them; with --top or --near, a limit\n"
         "      --near NAME     every other file by its pair with the file named NAME:\n"
         "                      overall, intra, inter, tag, name; closest first\n"
         "      --groups VALUE  the groups of files that the clustering joined at an\n"
         "                      overall value of at least VALUE: group (1 the largest),\n"
         "                      tag, name\n"
         "      --matrix TABLE  the full square of intra, inter or overall: a header of\n"
         "                      names, then a name and its values on each line\n"
         "\n"
         "  -h, --help          show this text and stop\n"
         "      --version       show the version and stop\n"
         "\n"
         "Exit status: 0 done; 1 bad report, unknown name, failed read or write;\n"
         "2 usage error. See pellando-map(1).\n";
}

// The line includes its closing newline.
std::string VersionLine() { return std::string("pellando-map ") + PELLANDO_VERSION + "\n"; }

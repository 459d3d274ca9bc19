#include "map/command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>

#ifndef PELLANDO_VERSION
#define PELLANDO_VERSION "unknown"
#endif

namespace {

// The K of --top; a number too large for the host means every pair.
std::size_t ParseCount(std::string_view text) {
  std::size_t value = 0;
  const bool digits =
      !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (digits && result.ec == std::errc::result_out_of_range) return static_cast<std::size_t>(-1);
  if (!digits || result.ec != std::errc() || value == 0) {
    throw UsageError("--top needs a whole number of pairs from 1 up, not \"" + std::string(text) +
                     "\"");
  }
  return value;
}

// The format an output's name asks for: .html and .htm the page, .svg SVG, in any letter case;
// nothing for other names.
std::optional<OutputFormat> FormatOfName(std::string_view name) {
  std::string lower(name.substr(std::min(name.size(), name.rfind('.'))));
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == ".html" || lower == ".htm") return OutputFormat::kHtml;
  if (lower == ".svg") return OutputFormat::kSvg;
  return std::nullopt;
}

}  // namespace

MapOptions ParseCommandLine(const std::vector<std::string>& args) {
  MapOptions options;
  bool have_input = false;
  bool have_order = false;
  bool have_top = false;
  std::optional<OutputFormat> format;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
    if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
      name = arg.substr(0, arg.find('='));
      value = arg.substr(arg.find('=') + 1);
      has_value = true;
    } else if (arg.starts_with("-o") && arg.size() > 2) {
      name = "-o";
      value = arg.substr(2);
      has_value = true;
    }
    if (name != "-o" && name != "--output" && name != "--order" && name != "--top" &&
        name != "--format") {
      throw UsageError("unknown option \"" + name + "\"");
    }
    if (!has_value) {
      if (i + 1 == args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    }
    if (name == "-o" || name == "--output") {
      if (!options.output.empty()) throw UsageError("the output is given twice");
      if (value.empty()) throw UsageError(name + " needs a file name");
      options.output = value;
    } else if (name == "--format") {
      if (format) throw UsageError("--format is given twice");
      if (value != "svg" && value != "html") {
        throw UsageError("--format takes \"svg\" or \"html\", not \"" + value + "\"");
      }
      format = value == "html" ? OutputFormat::kHtml : OutputFormat::kSvg;
    } else if (name == "--order") {
      if (have_order) throw UsageError("--order is given twice");
      have_order = true;
      if (value != "report" && value != "cluster") {
        throw UsageError("--order takes \"report\" or \"cluster\", not \"" + value + "\"");
      }
      options.cluster = value == "cluster";
    } else {
      if (have_top) throw UsageError("--top is given twice");
      have_top = true;
      options.top = ParseCount(value);
    }
  }
  if (options.output.empty() && options.top == 0) {
    throw UsageError(
        "nothing to do: give -o FILE for a picture, --top K for the closest pairs, "
        "or both");
  }
  const std::optional<OutputFormat> named =
      options.output == "-" ? std::nullopt : FormatOfName(options.output);
  if (format && named && *format != *named) {
    throw UsageError("--format " + std::string(*format == OutputFormat::kHtml ? "html" : "svg") +
                     " does not fit the output's name " + options.output);
  }
  options.format = format ? *format : named.value_or(OutputFormat::kSvg);
  if (options.output == "-" && options.top > 0) {
    throw UsageError("-o - and --top would both write to standard output");
  }
  return options;
}

std::string_view UsageText() {
  return "Usage: pellando-map [OPTION]... [REPORT]\n"
         "Draws a pellando report as heat maps, or lists its closest pairs.\n"
         "REPORT is a file that pellando wrote; without it, or for \"-\", standard input.\n"
         "\n"
         "  -o, --output FILE   write the picture to FILE (\"-\": standard output): SVG, or\n"
         "                      for FILE.html a page to explore in a browser\n"
         "      --format FORMAT svg or html (the page), for -o - or any other name\n"
         "      --order ORDER   order of the files along the axes: report (as numbered,\n"
         "                      the default) or cluster (average-linkage clustering)\n"
         "      --top K         print the K pairs with the highest overall values: overall,\n"
         "                      intra, inter, then tag and name of each file, TAB-separated\n"
         "  -h, --help          show this text and stop\n"
         "      --version       show the version and stop\n"
         "\n"
         "Exit status: 0 done, 1 bad report or failed read or write, 2 usage error.\n"
         "See pellando-map(1).\n";
}

std::string VersionLine() { return std::string("pellando-map ") + PELLANDO_VERSION + "\n"; }

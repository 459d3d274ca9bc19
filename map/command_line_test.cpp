/*
 * Checks ParseCommandLine with tables of cases: argument lists that are accepted and the fields
 * they set, the picture format taken from the output's name or --format, the text outputs and the
 * values they parse to, how --help and --version take precedence, and usage errors. Each table is
 * a local array of anonymous structs walked by one loop. Each expectation streams an argument so
 * that a failing case can be told apart. Error cases match only a part of the message, so a table
 * may give just its distinctive tail.
 */
#include "map/command_line.h"

#include <gtest/gtest.h>

#include "map/read/report.h"

namespace {

// Covers the accepted spellings: a report before or after -o, -o joined to its value, long options
// with "=" or a separate value, "-" as both output and report, and leading zeros in --top (007
// gives 7). It also covers a --top too big for std::size_t, which becomes the type's largest
// value, "--" turning the next "-o" into the report's name, and an output name that itself begins
// with "--".
TEST(ParseCommandLine, Accepted) {
  const struct {
    std::vector<std::string> args;
    std::string input, output;
    bool cluster;
    std::size_t top;
  } cases[] = {
      {{"r.txt", "-o", "m.svg"}, "r.txt", "m.svg", false, 0},
      {{"-o", "m.svg", "r.txt"}, "r.txt", "m.svg", false, 0},
      {{"-om.svg"}, "-", "m.svg", false, 0},
      {{"--output=m.svg", "--order=cluster"}, "-", "m.svg", true, 0},
      {{"--output", "-", "--order", "report", "-"}, "-", "-", false, 0},
      {{"--top", "20"}, "-", "", false, 20},
      {{"--top=007", "r.txt", "-o", "m.svg"}, "r.txt", "m.svg", false, 7},
      {{"--top", "99999999999999999999999"}, "-", "", false, static_cast<std::size_t>(-1)},
      {{"--top", "1", "--", "-o"}, "-o", "", false, 1},
      {{"-o", "--top.svg", "r"}, "r", "--top.svg", false, 0},
      {{"--order", "cluster", "--top", "3"}, "-", "", true, 3},
  };
  for (const auto& c : cases) {
    const MapOptions options = ParseCommandLine(c.args);
    EXPECT_EQ(options.input, c.input) << c.args[0];
    EXPECT_EQ(options.output, c.output) << c.args[0];
    EXPECT_EQ(options.cluster, c.cluster) << c.args[0];
    EXPECT_EQ(options.top, c.top) << c.args[0];
  }
}

// The extension is matched in any letter case and only on the last path component, so
// dir.html/m.svg is SVG; "-o -" is SVG unless --format html, and a --format that agrees with the
// name is accepted.
TEST(ParseCommandLine, TheOutputsNameSaysItsFormat) {
  const struct {
    std::vector<std::string> args;
    OutputFormat format;
  } cases[] = {
      {{"-o", "m.svg"}, OutputFormat::kSvg},
      {{"-o", "M.SVG"}, OutputFormat::kSvg},
      {{"-o", "dir.html/m.svg"}, OutputFormat::kSvg},
      {{"-o", "m.html"}, OutputFormat::kHtml},
      {{"-o", "m.HTM"}, OutputFormat::kHtml},
      {{"-o", "m.svg", "--format", "svg"}, OutputFormat::kSvg},
      {{"-o", "-"}, OutputFormat::kSvg},
      {{"-o", "-", "--format", "svg"}, OutputFormat::kSvg},
      {{"--format=html", "-o", "-"}, OutputFormat::kHtml},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).format, c.format) << c.args[1];
  }
#ifndef _WIN32
  // A device is written as it is, in the format asked for; SVG by default.
  EXPECT_EQ(ParseCommandLine({"-o", "/dev/null"}).format, OutputFormat::kSvg);
  // /dev/null ends in neither .svg nor .html yet is accepted as an existing device, and its format
  // comes from --format; these checks are left out on Windows.
  EXPECT_EQ(ParseCommandLine({"-o", "/dev/null", "--format", "html"}).format, OutputFormat::kHtml);
#endif
}

TEST(ParseCommandLine, TextOutputs) {
  // With --near, --top and --min become its limits rather than a pair list, so ListsPairs is false
  // though WritesText is true.
  MapOptions options = ParseCommandLine({"--near", "a b.bin", "--top", "5", "--min", "0.9"});
  EXPECT_EQ(options.near, "a b.bin");
  EXPECT_EQ(options.top, 5u);
  EXPECT_EQ(options.min->LeastShownAtOrAbove(), 90000u);
  EXPECT_FALSE(options.ListsPairs());
  EXPECT_TRUE(options.WritesText());
  // 0.950001 has six decimals; the least five-decimal value at or above it is 0.95001, held as
  // 95001 on the scale where 1 is 100000.
  options = ParseCommandLine({"--min=0.950001"});
  EXPECT_TRUE(options.ListsPairs());
  EXPECT_EQ(options.min->LeastShownAtOrAbove(), 95001u);
  // A leading dot is accepted (.8 gives 80000), and --range needs a picture file, hence -o m.svg;
  // --groups writes text but lists no pairs.
  options = ParseCommandLine({"--groups", ".8", "-o", "m.svg", "--range", "0.5:0.75"});
  EXPECT_EQ(options.groups->LeastShownAtOrAbove(), 80000u);
  EXPECT_EQ(options.range, (ColourRange{50000, 75000}));
  EXPECT_FALSE(options.ListsPairs());
  // Every table's word, as TableWord spells it, parses back to that table.
  for (const Table table : kTables) {
    EXPECT_EQ(ParseCommandLine({"--matrix", std::string(TableWord(table))}).matrix, table);
  }
  // 1.0 and 1 both give 100000, and 0.99999:1 is the narrowest range that five decimals allow.
  EXPECT_EQ(ParseCommandLine({"-o", "m.svg", "--range=0:1.0"}).range, (ColourRange{0, 100000}));
  EXPECT_EQ(ParseCommandLine({"-o", "m.svg", "--range=0.99999:1"}).range,
            (ColourRange{99999, 100000}));
}

// Precedence goes by position: -h before an unknown option wins, --version wins even with extra
// reports after it, but an unknown option before --help is still an error.
TEST(ParseCommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"-h", "--bogus"}).help);
  EXPECT_TRUE(ParseCommandLine({"r.txt", "--version", "a", "b"}).version);
  EXPECT_THROW(ParseCommandLine({"--bogus", "--help"}), UsageError);
  // PELLANDO_TEST_VERSION must expand to a string literal, since it is joined to its neighbours by
  // literal concatenation.
  EXPECT_EQ(VersionLine(), "pellando-map " PELLANDO_TEST_VERSION "\n");
  // --order is looked up with its placeholder, so the usage text must show it as "--order ORDER".
  for (const char* option : {"--order ORDER", "--format", "--range", "--top", "--near", "--min",
                             "--groups", "--matrix"}) {
    EXPECT_NE(UsageText().find(option), std::string_view::npos) << option;
  }
}

// An empty line, a lone report, or --order with no output have nothing to do; --top5 is unknown
// because long options join a value only with "="; --top takes only plain digits from 1 up; each
// text output clashes with "-o -"; --format needs some output and --range a picture file; the
// pairing messages name the options in a fixed order, whichever comes first on the line.
TEST(ParseCommandLine, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "nothing to do"},
      {{"r.txt"}, "nothing to do"},
      {{"--order", "cluster", "r.txt"}, "nothing to do"},
      {{"-x"}, "unknown option \"-x\""},
      {{"--top5"}, "unknown option \"--top5\""},
      {{"--output"}, "--output needs a value"},
      {{"--top", "1", "-o"}, "-o needs a value"},
      {{"-o", ""}, "-o needs a file name"},
      {{"--output="}, "--output needs a file name"},
      {{"-o", "a.svg", "-o", "b.svg"}, "the output is given twice"},
      {{"-o", "a.svg", "--output", "b.svg"}, "the output is given twice"},
      {{"--order", "size", "-o", "m.svg"}, "--order takes \"report\" or \"cluster\", not \"size\""},
      {{"--order=report", "--order=cluster", "-o", "m.svg"}, "--order is given twice"},
      {{"--top", "0"}, "--top needs a whole number of pairs from 1 up, not \"0\""},
      {{"--top", "-3"}, "not \"-3\""},
      {{"--top", "2x"}, "not \"2x\""},
      {{"--top", "+2"}, "not \"+2\""},
      {{"--top="}, "not \"\""},
      {{"--top", "1", "--top", "2"}, "--top is given twice"},
      {{"a", "b", "-o", "m.svg"}, "more than one report given: \"a\" and \"b\""},
      // The output's name and format.
      {{"-o", "-", "--top", "3"}, "-o - and --top would both write to standard output"},
      {{"-o", "-", "--near", "a"}, "-o - and --near would both write to standard output"},
      {{"-o", "-", "--min", "0.5"}, "-o - and --min would both write to standard output"},
      {{"-o", "-", "--groups", "0.5"}, "-o - and --groups would both write to standard output"},
      {{"-o", "-", "--matrix", "inter"}, "-o - and --matrix would both write to standard output"},
      {{"-o", "map.png"},
       "-o map.png: the name should end in .svg (a picture) or .html (a page to explore); for a "
       "PNG, save one from the page (its PNG button) or convert the SVG: rsvg-convert -o map.png "
       "map.svg"},
      {{"-o", "map"}, "-o map: the name should end in .svg"},
      {{"-o", "map.svg.png"}, "-o map.svg.png: the name should end in .svg"},
      {{"-o", "maps.svg/map"}, "-o maps.svg/map: the name should end in .svg"},
      {{"-o", "map.svg", "--format", "html"}, "--format html does not match -o map.svg"},
      {{"-o", "map.html", "--format", "svg"}, "--format svg does not match -o map.html"},
      {{"-o", "-", "--format", "png"}, "--format takes \"svg\" or \"html\", not \"png\""},
      {{"--format", "svg", "--top", "1"}, "--format is the picture's: give -o - or -o FILE"},
      {{"-o", "-", "--format", "svg", "--format", "svg"}, "--format is given twice"},
      // The colour range.
      {{"--range", "0.9:1", "--top", "1"}, "--range is the picture's colours: give -o FILE"},
      {{"-o", "m.svg", "--range", "0.9"},
       "--range takes LOW:HIGH, two decimals from 0 to 1 "
       "with LOW below HIGH, such as 0.9:1, not \"0.9\""},
      {{"-o", "m.svg", "--range", "1:0.9"}, "not \"1:0.9\""},
      {{"-o", "m.svg", "--range", "0.5:0.5"}, "not \"0.5:0.5\""},
      {{"-o", "m.svg", "--range", "0:1.1"}, "not \"0:1.1\""},
      {{"-o", "m.svg", "--range", "-0.1:1"}, "not \"-0.1:1\""},
      {{"-o", "m.svg", "--range", "0.9:1:1"}, "not \"0.9:1:1\""},
      {{"-o", "m.svg", "--range", ":1"}, "not \":1\""},
      {{"-o", "m.svg", "--range", "0,9:1"}, "not \"0,9:1\""},
      {{"-o", "m.svg", "--range", "0.955555:1"},
       "--range takes values of at most five decimals, as the report shows them, not "
       "\"0.955555:1\""},
      {{"-o", "m.svg", "--range", "0:1", "--range", "0:1"}, "--range is given twice"},
      // The text outputs.
      {{"--min", "1.5"}, "--min takes a decimal from 0 to 1, such as 0.95, not \"1.5\""},
      {{"--min", "0.9e0"}, "not \"0.9e0\""},
      {{"--min", "-0"}, "not \"-0\""},
      {{"--groups", ""}, "--groups takes a decimal from 0 to 1, such as 0.95, not \"\""},
      {{"--groups", "nan"}, "not \"nan\""},
      {{"--matrix", "all"}, "--matrix takes \"intra\", \"inter\" or \"overall\", not \"all\""},
      {{"--matrix", "Overall"}, "not \"Overall\""},
      {{"--near", ""}, "--near needs a file name"},
      {{"--near", "a", "--near", "b"}, "--near is given twice"},
      {{"--min", "0.5", "--min", "0.6"}, "--min is given twice"},
      {{"--groups", "0.5", "--top", "3"},
       "--groups and --top ask for two texts; give one at a time (only --top, --near and --min "
       "go together)"},
      {{"--near", "a", "--groups", "0.5"}, "--groups and --near ask for two texts"},
      {{"--min", "0.5", "--matrix", "intra"}, "--matrix and --min ask for two texts"},
      {{"--groups", "0.5", "--matrix", "intra"}, "--matrix and --groups ask for two texts"},
  };
  for (const auto& c : cases) {
    // A case that returns counts as a failure; an exception other than UsageError leaves the loop
    // and fails the whole test.
    try {
      ParseCommandLine(c.args);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.message << ": " << error.what();
    }
  }
}

}  // namespace

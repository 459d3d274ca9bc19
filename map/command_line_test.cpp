#include "map/command_line.h"

#include <gtest/gtest.h>

namespace {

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
      {{"-o", "--top", "r"}, "r", "--top", false, 0},
  };
  for (const auto& c : cases) {
    const MapOptions options = ParseCommandLine(c.args);
    EXPECT_EQ(options.input, c.input) << c.args[0];
    EXPECT_EQ(options.output, c.output) << c.args[0];
    EXPECT_EQ(options.cluster, c.cluster) << c.args[0];
    EXPECT_EQ(options.top, c.top) << c.args[0];
  }
}

TEST(ParseCommandLine, FormatByOptionOrOutputName) {
  const struct {
    std::vector<std::string> args;
    OutputFormat format;
  } cases[] = {
      {{"-o", "m.svg"}, OutputFormat::kSvg},
      {{"-o", "map"}, OutputFormat::kSvg},
      {{"-o", "-"}, OutputFormat::kSvg},
      {{"-o", "m.html"}, OutputFormat::kHtml},
      {{"-o", "dir.v2/M.HTM"}, OutputFormat::kHtml},
      {{"-o", "m.html.svg"}, OutputFormat::kSvg},
      {{"-o", "-", "--format", "html"}, OutputFormat::kHtml},
      {{"--format=html", "-o", "page"}, OutputFormat::kHtml},
      {{"--format=svg", "-o", "m.svg"}, OutputFormat::kSvg},
      {{"--format", "html", "--top", "3"}, OutputFormat::kHtml},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).format, c.format) << c.args[1];
  }
}

TEST(ParseCommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"-h", "--bogus"}).help);
  EXPECT_TRUE(ParseCommandLine({"r.txt", "--version", "a", "b"}).version);
  EXPECT_THROW(ParseCommandLine({"--bogus", "--help"}), UsageError);
  EXPECT_EQ(VersionLine(), "pellando-map " PELLANDO_TEST_VERSION "\n");
  EXPECT_NE(UsageText().find("--order ORDER"), std::string_view::npos);
}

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
      {{"-o", "a", "-o", "b"}, "the output is given twice"},
      {{"--order", "size", "-o", "m"}, "--order takes \"report\" or \"cluster\", not \"size\""},
      {{"--order=report", "--order=cluster", "-o", "m"}, "--order is given twice"},
      {{"--top", "0"}, "--top needs a whole number of pairs from 1 up, not \"0\""},
      {{"--top", "-3"}, "not \"-3\""},
      {{"--top", "2x"}, "not \"2x\""},
      {{"--top", "+2"}, "not \"+2\""},
      {{"--top="}, "not \"\""},
      {{"--top", "1", "--top", "2"}, "--top is given twice"},
      {{"--format", "png", "-o", "m"}, "--format takes \"svg\" or \"html\", not \"png\""},
      {{"--format=svg", "--format=svg", "-o", "m"}, "--format is given twice"},
      {{"--format", "svg", "-o", "m.html"}, "--format svg does not fit the output's name m.html"},
      {{"-o", "m.SVG", "--format=html"}, "--format html does not fit the output's name m.SVG"},
      {{"a", "b", "-o", "m"}, "more than one report given: \"a\" and \"b\""},
      {{"-o", "-", "--top", "3"}, "-o - and --top would both write to standard output"},
  };
  for (const auto& c : cases) {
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

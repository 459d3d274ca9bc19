#include "map/run.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <numeric>
#include <optional>

#include "map/cluster_order.h"
#include "map/command_line.h"
#include "map/html_page.h"
#include "map/input_source.h"
#include "map/output_file.h"
#include "map/report_reader.h"
#include "map/svg_map.h"
#include "map/top_pairs.h"

namespace {

void Say(const std::string& message) {
  const std::string line = "pellando-map: " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// True when `input` and `output` name one existing file.
bool SameFile(const std::string& input, const std::string& output) {
  if (input == "-" || output == "-") return false;
  std::error_code error;
  return std::filesystem::equivalent(input, output, error) && !error;
}

int Run(const MapOptions& options) {
  if (!options.output.empty() && SameFile(options.input, options.output)) {
    Say("the picture would overwrite the report " + options.input);
    return kExitUsage;
  }
  FileSource input(options.input);
  // The picture's file exists (as a temporary one) before the report is read, so that an
  // output that cannot be written fails before a long read.
  std::optional<OutputFile> picture;
  if (!options.output.empty()) picture.emplace(options.output);
  const Report report = [&] {
    try {
      return ReadReport(input);
    } catch (const ReportError& error) {
      throw ReportError(error.line(), InputName(options.input) + ":" +
                                          std::to_string(error.line()) + ": " + error.what());
    }
  }();
  if (picture && options.format == OutputFormat::kHtml) {
    HtmlPageOptions page;
    std::vector<Merge> merges;
    if (options.cluster) merges = ClusterMerges(report.count(), report.table(kOverall));
    page.clustered = options.cluster;
    page.merges = merges;
    WriteHtmlPage(report, page, [&picture](std::string_view text) { picture->Write(text); });
    picture->Commit();
  } else if (picture) {
    std::vector<std::size_t> order(report.count());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (options.cluster) order = ClusterOrder(report.count(), report.table(kOverall));
    WriteSvgMap(report, order, options.cluster ? MapOrder::kCluster : MapOrder::kReport,
                [&picture](std::string_view text) { picture->Write(text); });
    picture->Commit();
  }
  if (options.top > 0) {
    OutputFile out("-");
    out.Write(ClosePairLines(report, ClosestPairs(report, options.top)));
    out.Commit();
  }
  return kExitSuccess;
}

int WriteToStandardOutput(std::string_view text) {
  try {
    OutputFile out("-");
    out.Write(text);
    out.Commit();
    return kExitSuccess;
  } catch (const OutputError& error) {
    Say(error.what());
    return kExitFailure;
  }
}

}  // namespace

int RunMap(const std::vector<std::string>& args) {
  MapOptions options;
  try {
    options = ParseCommandLine(args);
  } catch (const UsageError& error) {
    Say(error.what());
    std::fputs("Try 'pellando-map --help'.\n", stderr);
    return kExitUsage;
  }
  if (options.help) return WriteToStandardOutput(UsageText());
  if (options.version) return WriteToStandardOutput(VersionLine());
  try {
    return Run(options);
  } catch (const ReportError& error) {
    Say(error.what());
  } catch (const InputError& error) {
    Say(error.what());
  } catch (const OutputError& error) {
    Say(error.what());
  } catch (const std::bad_alloc&) {
    Say("not enough memory for this report");
  } catch (const std::exception& error) {
    Say(error.what());
  }
  return kExitFailure;
}

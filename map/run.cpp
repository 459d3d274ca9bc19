#include "map/run.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <numeric>
#include <optional>

#include "map/command_line.h"
#include "map/draw/svg_map.h"
#include "map/list/top_pairs.h"
#include "map/order/cluster_order.h"
#include "map/order/merge_tree.h"
#include "map/read/report_reader.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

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
  InputFile input(options.input);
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
  if (picture) {
    std::vector<Merge> merges;
    std::vector<std::size_t> order(report.count());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (options.cluster) {
      merges = ClusterMerges(report.count(), report.table(Table::kOverall));
      order = LeafOrder(report.count(), merges);
    }
    SvgMapOptions svg;
    svg.order = order;
    svg.order_kind = options.cluster ? MapOrder::kCluster : MapOrder::kReport;
    svg.merges = merges;
    WriteSvgMap(report, svg, [&picture](std::string_view text) { picture->Write(text); });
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

#include "map/run.h"

#include <cstdio>
#include <limits>
#include <new>
#include <numeric>
#include <optional>

#include "map/command_line.h"
#include "map/draw/html_page.h"
#include "map/draw/svg_map.h"
#include "map/list/groups.h"
#include "map/list/matrix_text.h"
#include "map/list/near_files.h"
#include "map/list/top_pairs.h"
#include "map/order/cluster_order.h"
#include "map/order/merge_tree.h"
#include "map/read/report_reader.h"
#include "platform/file_identity.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

namespace {

void Say(const std::string& message) {
  const std::string line = "pellando-map: " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Why the outputs cannot be written without losing something, or an empty string. Files are
// compared by identity, not by name: a link, another path or a redirection of a standard stream
// to the same file counts.
std::string OutputClash(const MapOptions& options) {
  const FileIdentity report =
      options.input == "-" ? IdentityOfStandardInput() : IdentityOfPath(options.input);
  const FileIdentity picture = options.output.empty() || options.output == "-"
                                   ? FileIdentity{}
                                   : IdentityOfPath(options.output);
  const bool writes_standard_output = options.output == "-" || options.WritesText();
  const FileIdentity standard_output =
      writes_standard_output ? IdentityOfStandardOutput() : FileIdentity{};
  if (picture.SameFile(report)) {
    return "the picture would overwrite the report " + InputName(options.input);
  }
  if (standard_output.SameFile(report)) {
    return "standard output is the report " + InputName(options.input) +
           ": writing to it would change the report";
  }
  if (standard_output.SameFile(picture)) {
    return "standard output and " + options.output +
           " are the same file: the picture would replace what goes to standard output";
  }
  return "";
}

using Sink = std::function<void(std::string_view)>;

// The picture, as SVG or the page.
void WritePicture(const Report& report, const MapOptions& options,
                  std::span<const std::size_t> order, std::span<const Merge> merges,
                  const Sink& sink) {
  if (options.format == OutputFormat::kHtml) {
    // The page takes the order from the merges, and draws their tree, in cluster order.
    HtmlPageOptions page;
    page.clustered = options.cluster;
    page.merges = merges;
    page.range = options.range;
    WriteHtmlPage(report, page, sink);
    return;
  }
  SvgMapOptions svg;
  svg.order = order;
  svg.order_kind = options.cluster ? MapOrder::kCluster : MapOrder::kReport;
  svg.merges = merges;
  svg.range = options.range;
  WriteSvgMap(report, svg, sink);
}

// The text on standard output, with the host's line ends.
void WriteText(const Report& report, const MapOptions& options, std::size_t near_file,
               std::span<const std::size_t> order, std::span<const Merge> merges,
               const Sink& sink) {
  const PairSelection selection = {
      options.min ? options.min->LeastShownAtOrAbove() : 0,
      options.top > 0 ? options.top : std::numeric_limits<std::size_t>::max()};
  if (options.matrix) {
    WriteMatrix(report, *options.matrix, order, kHostLineEnd, sink);
  } else if (options.groups) {
    WriteGroupLines(report, GroupsOf(report.count(), merges, *options.groups), kHostLineEnd, sink);
  } else if (options.near) {
    WriteNearFiles(report, near_file, selection, kHostLineEnd, sink);
  } else {
    WriteClosePairs(report, selection, kHostLineEnd, sink);
  }
}

int Run(const MapOptions& options) {
  if (const std::string clash = OutputClash(options); !clash.empty()) {
    Say(clash);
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
  // A name that the report does not hold fails before anything is written.
  std::size_t near_file = 0;
  try {
    if (options.near) near_file = FileNamed(report, *options.near);
  } catch (const NameError& error) {
    Say(InputName(options.input) + " " + error.what());
    return kExitFailure;
  }
  // The clustering, once, for all that use it: the cluster order of the picture's axes and of
  // the matrix's rows, and the groups.
  const bool clustered = options.cluster && (picture || options.matrix);
  std::vector<Merge> merges;
  if (clustered || options.groups) {
    merges = ClusterMerges(report.count(), report.table(Table::kOverall));
  }
  std::vector<std::size_t> order(report.count());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (clustered) order = LeafOrder(report.count(), merges);
  const std::span<const Merge> tree = clustered ? merges : std::span<const Merge>();
  if (picture) {
    WritePicture(report, options, order, tree,
                 [&picture](std::string_view text) { picture->Write(text); });
    picture->Commit();
  }
  if (options.WritesText()) {
    OutputFile out("-");
    WriteText(report, options, near_file, order, merges,
              [&out](std::string_view text) { out.Write(text); });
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

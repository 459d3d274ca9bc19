#pragma once
// The files nearest to one file of a report, as text for scripts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "map/list/top_pairs.h"
#include "map/read/report.h"

// The positions (from 0) of the files of `report` named `name`, byte for byte, in order: none,
// one, or more when a report lists a name more than once.
std::vector<std::size_t> FilesNamed(const Report& report, std::string_view name);

// A name that does not tell one file of a report: the message says so, in a line that follows
// the report's name, as in `holds no file named "a.bin"`.
class NameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The position of the one file of `report` named `name`, byte for byte. Throws NameError when
// the report holds no file of that name (`holds no file named "NAME"`) or more than one (`lists
// "NAME" more than once ([  4] and [  9]), so --near cannot tell which`); NAME is shown with its
// control characters as \t, \n, \r or \xNN.
std::size_t FileNamed(const Report& report, std::string_view name);

// Hands `emit` every other file of `report` with the overall value of its pair with `file`, as
// far as `selection` takes them: highest value first, of equal values the lower-numbered file
// first (the order the tables show those pairs). Memory beyond the report: O(count).
void ForEachNearFile(const Report& report, std::size_t file, const PairSelection& selection,
                     const std::function<void(std::size_t other, std::uint32_t overall)>& emit);

// Writes to `sink` the header line ("overall", "intra", "inter", "tag", "name", TAB-separated)
// and, for each file that ForEachNearFile gives, the AppendPairValues fields of its pair with
// `file`, its tag and its name, TAB-separated, every line ending in `line_end`. Names are written
// byte for byte.
void WriteNearFiles(const Report& report, std::size_t file, const PairSelection& selection,
                    std::string_view line_end, const std::function<void(std::string_view)>& sink);

#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/matrix.h"

// The run's files in CompareNames order, each name held once.
class FileList {
 public:
  // One file: its bare name and its contents.
  struct Entry {
    std::string name;
    TCustomMatrix matrix;
  };

  // Adds the entry, unless a name that compares equal is already held: then
  // the list stays as it is and false is returned. O(log n) in the number of
  // files, whatever the order in which names come.
  bool Add(std::string name, const TCustomMatrix& matrix);

  // The number of files.
  std::size_t Count() const { return entries_.size(); }
  // The file at `position`, counted from 0 in sorted order. The first read
  // after an Add puts the files in order, in O(n); it must not run alongside
  // another read.
  const Entry& operator[](std::size_t position) const;

 private:
  struct KeyOrder {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::vector<Entry> entries_;  // in the order added
  // Each name's sort key (NameSortKey) with its place in entries_.
  std::map<std::string, std::size_t, KeyOrder> places_;
  // The places of entries_ in sorted order; shorter than entries_ after an Add.
  mutable std::vector<std::size_t> sorted_;
};

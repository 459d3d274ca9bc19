/*
 * Files are kept in the order added in entries_, while places_ maps each name's sort key to its
 * place there. A read rebuilds sorted_ from the map's key order whenever an Add has made it
 * shorter than entries_.
 */
#include "matrix/file_list.h"

#include "platform/collate.h"

bool FileList::KeyOrder::operator()(std::string_view a, std::string_view b) const {
  return CompareNameKeys(a, b) < 0;
}

bool FileList::Add(std::string name, const TCustomMatrix& matrix) {
  // The key is made once per name: comparing keys is far cheaper than folding names.
  const auto [place, added] = places_.try_emplace(NameSortKey(name), entries_.size());
  if (!added) return false;
  try {
    entries_.push_back(Entry{std::move(name), matrix});
  } catch (...) {
    // Dropping the new key when push_back throws keeps every place in the map pointing inside
    // entries_.
    places_.erase(place);
    throw;
  }
  return true;
}

const FileList::Entry& FileList::operator[](std::size_t position) const {
  if (sorted_.size() != entries_.size()) {
    sorted_.clear();
    sorted_.reserve(places_.size());
    for (const auto& [key, place] : places_) sorted_.push_back(place);
  }
  return entries_[sorted_[position]];
}

/*
 * Maps each table to its message word; any value not matched falls through to "overall".
 */
#include "map/read/report.h"

std::string_view TableWord(Table table) {
  switch (table) {
    case Table::kIntra:
      return "intra";
    case Table::kInter:
      return "inter";
    case Table::kOverall:
      break;
  }
  return "overall";
}

#pragma once
// Three matrix files and the report of them, byte for byte: a.bin all zero, B.bin with 1 in its
// first intra cell, c.bin with 255 there.

#include <string>

// A matrix file of zeros with `first_intra_cell` in cell 0 of its intra matrix.
inline std::string ThreeFilesMatrix(char first_intra_cell) {
  std::string bytes(128, '\0');
  bytes[0] = first_intra_cell;
  return bytes;
}

// The standard output of a run over the three files.
inline constexpr char kThreeFilesReport[] =
    "[  1]\ta.bin\r\n"
    "[  2]\tB.bin\r\n"
    "[  3]\tc.bin\r\n"
    "\r\n"
    "Intra matrix similarities:\r\n"
    "\t[  2]\t[  3]\t\r\n"
    "[  1]\t0.99998\t0.00780\t\r\n"
    "[  2]\t\t0.01556\t\r\n"
    "\r\n"
    "Inter matrix similarities:\r\n"
    "\t[  2]\t[  3]\t\r\n"
    "[  1]\t1.00000\t1.00000\t\r\n"
    "[  2]\t\t1.00000\t\r\n"
    "\r\n"
    "Overall similarities:\r\n"
    "\t[  2]\t[  3]\t\r\n"
    "[  1]\t0.99999\t0.08830\t\r\n"
    "[  2]\t\t0.12476\t\r\n";

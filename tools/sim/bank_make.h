#pragma once
// kelvos-sim bank make: payment files as the banks, the post and the card
// payment provider write them, from a record list, for tests, the demo and
// benchmarks. A file peer: it only writes a file.

#include <ostream>
#include <string>
#include <vector>

namespace kelvos::sim {

// `args` follow "bank make": KIND --records LIST.csv --out FILE [--account A]
// [--date yyyymmdd] [--title TEXT]. KIND is stm, otp-stm, chq, simplepay or fki.
// The record list is UTF-8, fields separated by ";", named in its first row
// (bankMakeUsage lists the names). Exit code: 0 written, 1 unreadable list or
// unwritable file, 2 bad arguments or an unusable value (named on `err`).
int bankMake(const std::vector<std::string> &args, std::ostream &err);

const char *bankMakeUsage();

}  // namespace kelvos::sim

#pragma once
// A realistic, deterministic demo data set for the demo, window tests and benchmarks.

#include "admin/dbinit.h"

#include <functional>
#include <string>

namespace kelvos::admin {

struct DemoOptions {
    int subscribers = 2000;
    unsigned seed = 1;
    // Progress report (done, total, what); may be empty.
    std::function<void(long, long, const std::string &)> progress;
};

// Fills an initialised, empty main database (and its side databases) with demo data.
// Returns an empty text on success, else the reason.
std::string loadDemo(const ServerLogin &login, const DatabaseNames &names, const DemoOptions &options);

}  // namespace kelvos::admin

#include "admin/demo.h"

namespace kelvos::admin {

std::string loadDemo(const ServerLogin &, const DatabaseNames &, const DemoOptions &)
{
    return "A demó adatok betöltése még nem készült el.";
}

}  // namespace kelvos::admin

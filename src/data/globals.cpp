#include "data/globals.h"

#include "data/connection.h"

namespace kelvos {

Globals G;

}  // namespace kelvos

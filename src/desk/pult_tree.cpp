// The services tree of the desk (Tree1).
#include "desk/pult.h"

namespace kelvos {

// The tree is filled by the desk tree's own work; until then the forms that
// change locations and fee items call this after every save and it leaves
// the tree as it is.
void TREETOLT() {}

}  // namespace kelvos

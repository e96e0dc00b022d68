#include "shell/sudo.h"

#include "data/globals.h"
#include "shell/menu.h"

namespace kelvos {

bool GETPASSWDFORSUDO()
{
    G.LSUDO = false;
    FEJLESZTESALATT("GETPASSWDFORSUDO");
    return G.LSUDO;
}

}  // namespace kelvos

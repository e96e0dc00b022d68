/*
 * PULT only passes its own name to FEJLESZTESALATT and does nothing else.
 */
#include "desk/pult.h"

#include "shell/menu.h"

namespace kelvos {

void PULT()
{
    FEJLESZTESALATT("PULT");
}

}  // namespace kelvos

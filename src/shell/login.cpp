#include "shell/login.h"

#include "data/sqlfunc.h"

namespace kelvos {

void LOGIN()
{
}

void LOGOUT()
{
    SQL_LOGOUT();
}

}  // namespace kelvos

#pragma once
// The rights check of the current user (AUSER).

#include <QString>
#include <string_view>

namespace kelvos {

// The current user's level for a right: 1 "Jogosult", 2 "Belenézhet", 3 "Tiltott",
// 0 when the rights string holds no digit at the right's level position.
// Right 1 (invoicing) is bound to the user's machine: on any other computer the
// level is 3. With a message flag ("T") a level 3 shows the refusal text.
int JOGOSULT(int right, std::string_view messageFlag = {});

// The refusal text JOGOSULT shows for a right at level 3 on this computer.
QString JOGOSULT_REFUSAL(int right);

}  // namespace kelvos

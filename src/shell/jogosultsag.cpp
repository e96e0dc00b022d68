#include "shell/jogosultsag.h"

#include "data/globals.h"
#include "platform/os.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace kelvos {

namespace {

const QString kNoRight = QStringLiteral("Önnek nincs jogosultsága, erre a funkcióra!");

// The user may invoice only from the computer registered for the user.
bool onOwnMachine()
{
    return sameText(trim(G.AUSER.machine), trim(computerName()));
}

// The level digit of a right: the rights string is a row of 4-character
// blocks (right number in three digits, then the level), so right n's level
// is the character at position 4n.
int levelDigit(const std::string &rights, int right)
{
    if (right < 1)
        return 0;
    const size_t pos = size_t(right) * 4 - 1;
    if (pos >= rights.size())
        return 0;
    const char c = rights[pos];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

QString JOGOSULT_REFUSAL(int right)
{
    if (right == 1 && !onOwnMachine())
        return "Ezen a gépen [ " + QString::fromStdString(trim(computerName())) + " ] ! " + kNoRight;
    return kNoRight;
}

int JOGOSULT(int right, std::string_view messageFlag)
{
    int level = levelDigit(G.AUSER.rights, right);
    if (right == 1 && !onOwnMachine())
        level = 3;
    if (level == 3 && !isBlank(messageFlag))
        ui::MSGBOX(JOGOSULT_REFUSAL(right));
    return level;
}

}  // namespace kelvos

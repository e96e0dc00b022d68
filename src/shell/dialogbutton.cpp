#include "shell/dialogbutton.h"

#include <QDialog>
#include <QPushButton>

namespace kelvos {

QPushButton *dialogButton(QDialog &win, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, &win);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace kelvos

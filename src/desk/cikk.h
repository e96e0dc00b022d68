#pragma once
// The product register "Termékek".

#include <QString>
#include <QStringList>

namespace kelvos {

// Opens the register, preset to a product group by code ("KTV", "INT", "TEL",
// "AKC", "DIGI" or "ALL"; no code keeps the remembered group). Returns the 14
// grid cells of the chosen product (id first, name third), or {"", "", ""}.
QStringList CIKK(const QString &groupCode = QString());

}  // namespace kelvos

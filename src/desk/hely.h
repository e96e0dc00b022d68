#pragma once
// Service locations (provlocations): the addresses where a subscriber gets
// its services. The form "WHely" records a new location or edits one; a
// location selected on the desk tree can be deleted while nothing refers to it.

#include <QString>
#include <QStringList>

namespace kelvos {

// Opens the location form: mode "UJ" for a new location of the desk's current
// subscriber, otherwise the id of the location to edit. A new location may be
// prefilled with seven texts: name, settlement id, settlement text, street id,
// street text, house number, lot/pole number. Modal; returns when it closes.
void HELYFEL(const QString &mode, const QStringList &prefill = QStringList());
// "Mentem" of the open form: checks, writes the row, closes, rebuilds the tree.
void HELYMENT(const QString &mode);
// "Hely törlés": deletes the location selected on the desk tree.
void HELYTOROL();

}  // namespace kelvos

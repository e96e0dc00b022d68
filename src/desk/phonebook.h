#pragma once
// The data sheet's phone book: the operator's numbers of the subscriber from
// `phones`, then the subscriber's numbers in the ticketing database's
// `phonebooks`, with the boxes that add, change and delete the latter.

#include <QString>

class QWidget;

namespace kelvos {

// Builds Grid_PhoneBook, its boxes and buttons into `page`.
QWidget *buildPhoneBook(QWidget *page);
// Refills the phone book of a subscriber (0: only empties it).
void fillPhoneBook(long long subId);
// A phone book number as the grid shows it (without the two leading blanks).
QString phoneBookNumber(const QString &phone);

}  // namespace kelvos

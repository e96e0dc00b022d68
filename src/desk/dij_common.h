#pragma once
// What the location and fee item forms share: writing a statement with its
// failure reported, the desk's "today", and the telephone facts of a location.

#include <QDate>
#include <string>
#include <vector>

namespace kelvos {

// Runs a statement that changes data; a failure is shown and gives false.
bool writeStatement(const std::string &statement);

// Today by the desk's clock.
QDate deskToday();

// The telephone provider package codes in force today at a location, one per code.
std::vector<std::string> telephonePackagesInForce(long long locationId);

// The number of active telephone numbers at a location.
long activePhoneCount(long long locationId);

}  // namespace kelvos

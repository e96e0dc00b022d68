#pragma once
// Digital television devices and the conditional-access service: the calls
// the fee items make when a digital package starts or ends.

#include <QString>

namespace kelvos {

// Sends one request to the conditional-access service and returns its answer
// text; a failure gives a text beginning "HFC-ERROR:". Commands include
// "deauthorizeNode" (node id, serial, package code).
QString SOAPFUNC(const QString &command, const QString &a1 = QString(), const QString &a2 = QString(),
                 const QString &a3 = QString(), const QString &a4 = QString(), const QString &a5 = QString());

// Brings the service in line with the digital fee items of a location
// (serial empty for every device there; force "force" or empty; action
// "Activate", "DeActivate" or empty). Returns the number of package rows found.
int ACJOGOSIT(long long locationId, const QString &serial, const QString &force, const QString &action);

// True when the product is a digital package: group 9 with a package code.
bool HADIGICSOMAG(long long productId);

}  // namespace kelvos

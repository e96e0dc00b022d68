#pragma once
// The invoice data document (InvoiceData of the Online Invoice API 3.0) of
// one invoice, its two code mappings and the text escaping it uses.

#include "data/result.h"
#include "data/value.h"

#include <QString>

namespace kelvos {

// The document of invoice `invoiceNumber` as UTF-8 text; "" when the
// invoice has no lines or a statement failed. The operation is only logged.
QString XMLINVOICEWITHDISCOUNTV3(const Value &invoiceNumber, const QString &operation);
// The line elements of every row of the line statement.
QString XMLINVOICELINESV3(Result &lines);

// The API's payment method code of a payment method name ("OTHER" when unknown).
QString NAVFIZMODV3(const QString &paymentMethod);
// The API's unit of measure code of a unit name ("PIECE" when unknown).
QString NAVMEV3(const QString &unit);
// The value as trimmed text with & < > ' " written as character references.
QString DEMARKV3(const Value &value);
// An amount with two decimals, rounded half away from zero.
QString navAmount(double value);

}  // namespace kelvos

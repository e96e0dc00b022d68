#pragma once
// The postal payment slips: the TAKSZÖV slip the program prints whole on
// plain paper, the post's yellow cheque (only the data, onto the printed
// form), and the lone slips the desk prints for its subscriber.

#include "platform/print.h"

#include <QString>
#include <string>

namespace kelvos {

// The TAKSZÖV slip on the lower part of the current page for subscriber
// `subId` with `amount` (whole forints), the remark and the due date
// ("yyyy.mm.dd"; empty gives today + 8 days); `pdf` takes the positions of
// PDF invoices. A subscriber that cannot be printed on a slip (unknown, or
// without a payer identifier) is logged into "CsekkNyomt.log" and the event
// log, and no slip is printed: false then.
bool CSEKKNYOMT(print::Document &doc, const std::string &subId, double amount, const QString &remark = {},
                const QString &dueDate = {}, bool pdf = false);

// The yellow cheque's data for the pre-printed form; with a mode other than
// 0 and 1 (a preview) the form's picture is drawn under it. Failures as above.
bool POSTAICSEKKNYOMT(print::Document &doc, const std::string &subId, double amount, const QString &remark = {},
                      const QString &dueDate = {}, const QString &invoiceNumber = {}, int mode = 0);

// The amount as the slips print it: whole forints, halves away from zero, plain digits.
QString csekkOsszeg(double amount);
// The TAKSZÖV slip's amount in words: "nulla" for 0.
QString csekkSzoveg(double amount);
// The yellow cheque's name block: up to three lines (name, rest of a long
// name, city and street) cut to the form's 30 characters.
QStringList sargaCsekkNevSorok(const QString &name, const QString &city, const QString &street);

// The lone slips of the desk's subscriber: the amount is asked, then a
// printer; the slip is shown in the preview under the letterhead "Csekk".
// They return the document printed (for the PDF pseudo-printer its path).
QString ECSEKK();
QString ESARGACSEKK();
// The same without questions, for kelvos-admin print-slip and the desk:
// the letterhead and the slip of `kind` ("takszov" or "sarga") as a document.
// `printed` (when given) tells whether the slip could be printed.
print::Document egyediCsekk(const std::string &subId, double amount, const QString &kind, const QString &remark = {},
                            const QString &dueDate = {}, const QString &invoiceNumber = {}, bool pdf = false,
                            bool *printed = nullptr);

}  // namespace kelvos

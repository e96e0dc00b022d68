#pragma once
// The single invoice of the desk ("Új Számla"): the checks before it may be
// made, the invoice being made, and its window UjSzla.

#include "invoicing/invoicemodel.h"

#include <QDate>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace kelvos {

// An invoice being made: what the window shows and the save writes.
struct UjSzamlaAdatok {
    std::string subId;
    std::vector<PreparedLine> lines;          // in window order
    std::vector<std::string> phoneRecordIds;  // call records collected when it was opened
    QString payment;                          // one of FIZMODTOMB
    QDate fulfilment, issue, due;
    QString remark;                           // at most 40 characters
    bool navChecked = false;                  // Check_VaneNav
};

// Why an invoice may not be made for the subscriber: the stop message and its title.
struct UjSzamlaElutasitas {
    QString text, title;
};

// The opening checks in their order (with their messages and event log
// entries); on success the invoice as the window opens it: every line
// billable today, the first payment method and today's dates.
std::optional<UjSzamlaAdatok> ujSzamlaNyitas(const std::string &subId, UjSzamlaElutasitas *refusal = nullptr);

// The title of the stop message of an error point: "Hibaüzenet: [ErrorPoint: #         0]".
QString errorPointTitle(int point);

// The desk's "Új Számla": checks the current subscriber and opens the window.
void UJSZAMLA();

// The outage status site named by the check box and the tax authority's
// public site whose "/nav/uzemszunet" page announces its maintenance (kelvos.ini).
QString outageSiteAddress();
QString taxAuthoritySiteAddress();

// The gross total and the VAT content (truncated to forints) of the lines.
struct SzlaVegosszeg {
    double gross = 0;
    double vatContent = 0;
};
SzlaVegosszeg szlaVegosszeg(const std::vector<PreparedLine> &lines);

// The prepared line of a product picked by hand at a location (as "Új sor"
// adds it); nothing when the product is unknown.
std::optional<PreparedLine> kezzelFelvettSor(const QString &locationId, const QString &productId);

}  // namespace kelvos

#pragma once
// The customer desk "Pult": the clerk's working screen. Its upper half finds
// subscribers (grid GridPart, a search box under each column, the filter list,
// the row limit and the recent list); the subscriber selected there is the
// current subscriber (G.AKTPARTID). The lower half (Tab_2) holds the pages
// about the current subscriber.

#include "data/result.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kelvos {

// ---- The window
// Builds, fills and shows the desk; an open desk (also one closed by the
// user, which only hides it) is shown and brought to the front.
// The desk is not modal: it stays while the user is logged in.
void PULT();
// The open desk window ("Pult"), nullptr when there is none.
QWidget *PULTABLAK();

// ---- Search
// What the search boxes, the filter list and the limit hold.
struct PultSearch {
    QString state;  // sState: exact status code
    QString id;     // sId: subscriber id (payer codes are resolved before)
    QString name;   // sName, sVaros, sUtca: substrings
    QString varos;
    QString utca;
    QString hsz;    // sHsz: prefix of the house number
    QString kieg;   // sKieg: filter of the extra column
    int filter = 1; // position in combo_szur, from 1
    int limit = 300;
    bool payModes = false;  // "Fiz.módok mutatása"
};
// The filter list's entries in order (position 1 is "Összes").
const QStringList &PULTFILTERS();
// The statement of a search; nothing when the search must not run (limit 0,
// sKieg "-", an id or a balance bound that is not a number).
std::optional<std::string> PULTGRID_SQL(const PultSearch &search);
// Runs a search: the rows of PULTGRID_SQL's statement, read within the names
// the limit can reach (one short statement more, on the filters ordered by name).
std::optional<Result> PULTGRID_SELECT(const PultSearch &search);

// Runs the search of the desk's boxes and refills GridPart.
void PULTGRID_FILL();
// The selected row of GridPart becomes the current subscriber; with no row
// selected there is none, and the pages about it are emptied.
void PULTGRID_CHANGED();
// The selected row of GridPart (from 0), -1 when no row is selected.
int PULTSELECTEDROW();
// True when a subscriber is selected; otherwise says "Válaszd ki az ügyfelet!".
bool PULTHASSUBSCRIBER();
// Refreshes the data sheet and the visible page of Tab_2.
void PULTTAB_CHANGED();
// Empties every search box and resets the filter list, then searches once.
void ONACTION_CLEARTHESEARCHFIELDS();
// Brings a subscriber up: its id into sId, the other boxes emptied, the first
// row selected and the grid focused (the recent list and the event alerts use it).
void PULTGOTOSUB(const QString &subId);

// ---- Recent subscribers
// Records the current subscriber in the user's recent list (the 7.5 s timer).
void PARTHISTORYNEW();
// Refills Combo_history with the user's last 15 subscribers.
void COMBO_PARTHISTORY_FILLNEW();
// The clock the recent list stamps its rows with (nullptr: the system clock).
void setPultClock(std::function<QDateTime()> clock);
// Now by that clock: the desk's forms take "today" from it too.
QDateTime pultNow();

// ---- Services page
// Rebuilds the tree Tree1 of the current subscriber's locations, fee items,
// numbers and devices (after every save or deletion on it).
void TREETOLT();
// A double click on a line of Tree1: opens the form of the line's row.
void TREEVISSZA();

// ---- Buttons and pages
// "Számlaszámot keres": finds the subscriber of an invoice number.
void SZLASZAMKER();
// Page "Eseménynapló": the current subscriber's events.
void SYSTEMEVENTS();
// Page "Hibajegyek": the current subscriber's fault tickets.
void USEREVENTS();
// Page "ÚJ hibajegyek": the subscriber's tickets in the ticketing database.
void GRIDFILL_TICKETS();
// Page "Dokumentumok": the PDF files of the subscriber's folder.
void GRIDFILL_SCANNEDPAGES();
// The description of a scanned document from its file name.
QString SCANNEDPAGEDESCRIPTION(const QString &fileName);

}  // namespace kelvos

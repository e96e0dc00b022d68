#pragma once
// The subscriber editor "WElofiz": a new subscriber ("Új előfizető") or the
// desk's current subscriber ("Szerkesztés"), its pickers, the live state of
// the tax number fields and saving (PARTMENT).

#include <QString>
#include <string>

namespace kelvos {

// Opens the editor: mode "UJ" creates a subscriber, an empty mode edits the
// desk's current subscriber (G.AKTPARTID). Modal; returns when it closes.
void ELOFIZETO(const QString &mode = QString());

// "Mentés" of the open editor: validates, saves, warns and brings the desk to
// the saved subscriber. The mode is the editor's ("UJ" or empty).
void PARTMENT(const QString &mode);

// The tax number fields of the editor, as CHECKTAXNUMBER and the check buttons name them.
enum TaxNumberField { FieldAdoszam = 1, FieldGroupMember = 2, FieldCommunityVat = 3 };

// True when the trimmed text has the Hungarian tax number format 12345678-9-01.
bool ISVALIDTAXNUMBERFORMAT(const QString &text);
// Sets the field's colour and the save button from the field's text (after every change).
void CHECKTAXNUMBER(int field);
// "<- Adószám ellenőrzése": the taxpayer's registered data from the tax authority.
void CHECKTAXNUMBERFROMNAV(int field);
// Green field and "Mentés" enabled / red field and "Mentés" disabled.
void ENABLESAVEBUTTON(int field);
void DISABLESAVEBUTTON(int field);

// "Települések": a settlement for the subscriber, with its typical delivery mode.
void SELECTCITY();
// Sets the delivery mode and the "Jellemző: " label to the settlement's typical mode.
void SHOWSPECIFICDELIVERYMODE(long long cityId);

// The composed house-number text `hsz`: "12 B/2 3/7 123".
std::string ELOFIZETOHSZ(const QString &hazszam, const QString &epulet, const QString &lepcsohaz,
                         const QString &szint, const QString &ajto, const QString &hrsz);

// "NAV Lekérd." of the desk's account page: the status browser for the selected invoice.
void PULT_CHECKINVOICESSTATUSFROMNAV();

}  // namespace kelvos

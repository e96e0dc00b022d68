#pragma once
// The open subscriber editor's controls and state, shared by its files.

#include <QPointer>
#include <QString>

class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvos {

struct ElofizetoForm {
    QPointer<QDialog> window;
    bool isNew = false;
    bool loaded = false;          // the tax number reactions wait for the filled form
    QString loadedAdoszam;        // "" for a new subscriber
    QString loadedName, loadedTipus;
    bool navChecked = false;      // a tax authority check ran in this form
    QString lastCheckedTaxNumber; // the number of the last check, whichever field it came from
    QString subId;                // the edited subscriber's id

    QLineEdit *T_Kod = nullptr, *T_Nev = nullptr, *T_Nev1 = nullptr, *T_Varos = nullptr, *T_Kerulet = nullptr,
              *T_Utca = nullptr, *T_Hazszam = nullptr, *T_Ep = nullptr, *T_Lh = nullptr, *T_Sz = nullptr,
              *T_Ajto = nullptr, *T_Hrsz = nullptr, *T_Tipus = nullptr, *T_Fizmod = nullptr,
              *T_kezbesites = nullptr, *T_Korlevel = nullptr, *T_Aneve = nullptr, *T_Szulhely = nullptr,
              *T_Szig = nullptr, *T_Adosz = nullptr, *T_GroupMemberTaxNumber = nullptr,
              *T_CommunityVatNumber = nullptr, *T_Cegj = nullptr, *T_Email = nullptr, *T_Bankszla = nullptr,
              *T_Bank = nullptr, *T_Nyito = nullptr, *T_FizStatus = nullptr;
    QDateEdit *T_Szido = nullptr, *T_Szd = nullptr;
    QComboBox *Combo_BillingCycle = nullptr;
    QLabel *jellemzo = nullptr;  // "Jellemző: " and the settlement's typical delivery mode
    QPushButton *Gomb_Ment = nullptr;
};

// The open editor; nullptr when none is open.
ElofizetoForm *elofizetoForm();

// The tax number box of a field (1 to 3), nullptr for another number.
QLineEdit *taxNumberBox(int field);

// The id kept in a read-only picker field (settlement, street, bank); 0 when none.
long long pickedId(const QLineEdit *box);
void setPickedId(QLineEdit *box, long long id);

// A date box that may stay empty, and its date (null when empty).
QDateEdit *makeDateBox(QDialog &window, const char *name);
QDate dateOf(const QDateEdit *box);
void setDate(QDateEdit *box, const QDate &date);

}  // namespace kelvos

#pragma once
// The open fee item form's controls and state, shared by its files.

#include <QDate>
#include <QPointer>
#include <QString>

#include <vector>

class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvos {

struct DijForm {
    QPointer<QDialog> window;
    QString mode;        // "UJ", or the id of the item the form edits
    QDate storedExpiry;  // the edited item's expiry as stored

    QComboBox *T_Hely = nullptr;  // the locations, their ids as item data
    QLineEdit *T_Dij = nullptr;   // the product's name; its id in the "tag" property
    QLineEdit *T_DijDb = nullptr, *T_DijFt = nullptr, *T_DijMegjegyzes = nullptr;
    QDateEdit *T_DijKezd = nullptr, *T_DijLejar = nullptr, *T_DijHuseg = nullptr;
    QLabel *husegLabel = nullptr, *statusBar = nullptr;
    std::vector<QPushButton *> productButtons;  // "Díjtételek" first
    QPushButton *Bt_Tegnap = nullptr, *Bt_2050 = nullptr, *Bt_Plusz1 = nullptr, *Bt_Plusz2 = nullptr;
};

// The open form; nullptr when none is open.
DijForm *dijForm();

// From now on the form edits the stored item `id`: "Módosítás", its location
// and product fixed, "Tegnap" offered.
void editStoredItem(DijForm &f, long long id, const QDate &storedExpiry);

}  // namespace kelvos

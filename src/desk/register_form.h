#pragma once
// The edit form every register opens for a new or a selected row: labelled
// fields in one column and the buttons below, Enter moving from field to
// field, required fields that keep the focus, and saving with a report of
// a failed statement.

#include "data/sqlfunc.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kelvos {

struct Form {
    QDialog *window = nullptr;
    QFormLayout *fields = nullptr;
    QHBoxLayout *buttons = nullptr;
};

// Names the window, titles it and lays out the field column and the button row.
Form makeForm(QDialog &window, const QString &name, const QString &title);
// A text box; maxLength 0 leaves the length free.
QLineEdit *formLine(const Form &form, const QString &label, const QString &name, int maxLength = 0);
// The id box: shows the id, never editable.
QLineEdit *formIdLine(const Form &form, const QString &label, const QString &name, const QString &id);
QComboBox *formCombo(const Form &form, const QString &label, const QString &name, const QStringList &items);
QCheckBox *formCheck(const Form &form, const QString &caption, const QString &name);
QPushButton *formButton(const Form &form, const QString &name, const QString &caption);
// Adds the "Mégsem" button that closes the form unsaved, puts the focus into
// the first field and runs the form until it is closed.
void execForm(const Form &form, QWidget *firstField);

// A text box that takes a number only (digits, sign, decimal point or comma).
void numericOnly(QLineEdit *box);

// A push button that Enter in a text box never presses.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption);

// Enter in one of the fields moves to the next; Enter in a required text box
// that is still empty keeps the focus there.
void chainEnter(const std::vector<QWidget *> &fields, const std::vector<QLineEdit *> &required);

// Closing the window from its title bar asks the question first; "no" keeps it open.
void confirmClose(QDialog &window, const QString &question);

// Marks a field that the row is known by (a name, a code, a number): the form
// is not saved while it is empty. The refusal says `message`, or by default
// "A(z) <the field's label> mező nem lehet üres!".
void formRequire(const Form &form, QWidget *field, const QString &message = QString());
// Refuses the first required field that is empty (message, focus into it);
// true when every required field is filled.
bool formFilled(const Form &form);

// Says why the form cannot be saved and puts the focus into the field (when given).
void refuse(const QString &message, QWidget *field = nullptr, const QString &title = QString());

// Inserts the row (empty condition) or updates the rows of the condition.
// A failed statement is reported and gives false; `newId` gets an inserted row's id.
bool saveRow(const std::string &table, const ColumnValues &pairs, const std::string &condition,
             std::string *newId = nullptr);

// A number typed by a user ("12,5" or "12.5"); 0 for an empty or malformed text.
double typedNumber(const QString &text);
// A typed or shown text that must be a number; false when it is not one.
bool numberIn(const QString &text, double &number);
// A text box's trimmed text.
std::string trimmedText(const QLineEdit *box);

}  // namespace kelvos

/*
 * Builds the edit forms that registers open. makeForm puts a vertical layout on the window, with a
 * QFormLayout of labelled fields above a button row, and the form* helpers add widgets parented to
 * the window into those two layouts. A required field carries a dynamic property holding its
 * refusal text; formFilled walks the form rows in order and refuses the first empty one.
 * chainEnter moves the focus from field to field and ends at the default button, which execForm
 * chooses by name among the buttons that already exist, so the save button must be added before
 * execForm runs. saveRow writes through SQLBE, and numberIn reads numbers typed with a comma or a
 * point.
 */
#include "desk/register_form.h"

#include "platform/ui.h"
#include "shell/dialogbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvos {

namespace {

// Asks before a close from the title bar lets the window go.
class CloseQuestion final : public QObject {
public:
    // Parented to the window, so it is destroyed with it; installing itself as the event filter in
    // the constructor is all that confirmClose has to do.
    CloseQuestion(QDialog &window, QString question) : QObject(&window), question_(std::move(question))
    {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every other event passes on untouched; a Close passes on only when ui::QUESTION gives
        // true.
        if (event->type() != QEvent::Close || ui::QUESTION(question_))
            return QObject::eventFilter(watched, event);
        // Ignoring the event and returning true stops the close, so the dialog stays open.
        event->ignore();
        return true;
    }

private:
    QString question_;
};

}  // namespace

Form makeForm(QDialog &window, const QString &name, const QString &title)
{
    window.setObjectName(name);
    window.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&window);
    // The two inner layouts are created without a parent; adding them to the vertical layout below
    // takes them over.
    Form form{&window, new QFormLayout, new QHBoxLayout};
    layout->addLayout(form.fields);
    layout->addLayout(form.buttons);
    return form;
}

QLineEdit *formLine(const Form &form, const QString &label, const QString &name, int maxLength)
{
    auto *box = new QLineEdit(form.window);
    box->setObjectName(name);
    // A zero or negative length keeps QLineEdit's own maximum.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    form.fields->addRow(label, box);
    return box;
}

QLineEdit *formIdLine(const Form &form, const QString &label, const QString &name, const QString &id)
{
    QLineEdit *box = formLine(form, label, name);
    box->setText(id.trimmed());
    box->setEnabled(false);
    return box;
}

QComboBox *formCombo(const Form &form, const QString &label, const QString &name, const QStringList &items)
{
    auto *combo = new QComboBox(form.window);
    combo->setObjectName(name);
    combo->addItems(items);
    form.fields->addRow(label, combo);
    return combo;
}

QCheckBox *formCheck(const Form &form, const QString &caption, const QString &name)
{
    auto *box = new QCheckBox(caption, form.window);
    box->setObjectName(name);
    form.fields->addRow(QString(), box);
    return box;
}

QPushButton *formButton(const Form &form, const QString &name, const QString &caption)
{
    QPushButton *button = makeButton(form.window, name, caption);
    form.buttons->addWidget(button);
    return button;
}

void execForm(const Form &form, QWidget *firstField)
{
    // The save button is the default: Enter in the last field presses it (chainEnter).
    for (const char *save : {"Bt_Ok", "Bt_Mentem", "Bt_Start"})
        if (auto *button = form.window->findChild<QPushButton *>(save)) {
            // The first name found in the order Bt_Ok, Bt_Mentem, Bt_Start wins; findChild only
            // sees buttons that already exist.
            button->setDefault(true);
            break;
        }
    // Added last, so it stands to the right of the buttons the register added; its name is not one
    // of the default names above.
    QObject::connect(formButton(form, "Bt_Megsem", "Mégsem"), &QPushButton::clicked, form.window, &QDialog::reject);
    firstField->setFocus();
    ui::EXEC(*form.window);
}

void numericOnly(QLineEdit *box)
{
    // The whole text must match, and the pattern accepts partial input such as "", "-" or "12,"
    // while the user types; "-3,5" passes, "3.5.1" is refused.
    static const QRegularExpression number(QStringLiteral("-?[0-9]*([.,][0-9]*)?"));
    box->setValidator(new QRegularExpressionValidator(number, box));
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without this, a push button in a dialog becomes the default on focus and would catch Enter
    // in the text boxes.
    button->setAutoDefault(false);
    return button;
}

void chainEnter(const std::vector<QWidget *> &fields, const std::vector<QLineEdit *> &required)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        auto *box = qobject_cast<QLineEdit *>(fields[i]);
        if (!box)
            continue;
        // The next entry may be any widget, such as a combo box; widgets that are not line edits
        // get no handler and only receive the focus.
        QWidget *next = i + 1 < fields.size() ? fields[i + 1] : nullptr;
        const bool mustFill = std::find(required.begin(), required.end(), box) != required.end();
        // The required check comes first, also in the last field, so Enter never reaches the
        // default button while a required box holds only spaces or nothing.
        QObject::connect(box, &QLineEdit::returnPressed, box, [box, next, mustFill] {
            if (mustFill && box->text().trimmed().isEmpty())
                box->setFocus();
            else if (next)
                next->setFocus();
            else
                PRESSDEFAULT(box);  // the last field: Enter saves
        });
    }
}

void confirmClose(QDialog &window, const QString &question)
{
    // Each call installs one more filter, and each filter asks its question, so calling it twice
    // asks twice.
    new CloseQuestion(window, question);
}

namespace {

// Marks a field as required by being set at all; the value holds the text formFilled shows.
const char *const kRequired = "kelvosRequired";

bool isEmptyField(const QWidget *field)
{
    if (const auto *box = qobject_cast<const QLineEdit *>(field))
        return box->text().trimmed().isEmpty();
    if (const auto *combo = qobject_cast<const QComboBox *>(field))
        return combo->currentText().trimmed().isEmpty();
    // Check boxes and any other widget never count as empty, so requiring them never refuses.
    return false;
}

}  // namespace

void formRequire(const Form &form, QWidget *field, const QString &message)
{
    QString text = message;
    if (text.isEmpty()) {
        // The row's label supplies the name; a label "Név:" gives "A(z) Név mező nem lehet üres!".
        // Without a QLabel the object name is used.
        const auto *label = qobject_cast<const QLabel *>(form.fields->labelForField(field));
        QString caption = label ? label->text().trimmed() : field->objectName();
        if (caption.endsWith(':'))
            caption.chop(1);
        text = "A(z) " + caption + " mező nem lehet üres!";
    }
    // A second call on the same field replaces the earlier message.
    field->setProperty(kRequired, text);
}

bool formFilled(const Form &form)
{
    for (int row = 0; row < form.fields->rowCount(); ++row) {
        QLayoutItem *item = form.fields->itemAt(row, QFormLayout::FieldRole);
        QWidget *field = item ? item->widget() : nullptr;
        // Only the field column is checked; rows without a widget, and fields that are unmarked or
        // filled, are passed over.
        if (!field || !field->property(kRequired).isValid() || !isEmptyField(field))
            continue;
        refuse(field->property(kRequired).toString(), field);
        return false;
    }
    return true;
}

void refuse(const QString &message, QWidget *field, const QString &title)
{
    ui::MSGBOX(message, title);
    if (field)
        field->setFocus();
}

bool saveRow(const std::string &table, const ColumnValues &pairs, const std::string &condition, std::string *newId)
{
    // An empty condition chooses "INS" and any other condition chooses "UPD".
    Result r = SQLBE(condition.empty() ? "INS" : "UPD", table, pairs, condition);
    if (r.NETERR()) {
        ui::MSGBOX(QString::fromStdString("Mentési hiba, a tétel nem került mentésre: " + r.errorText()), "Hiba",
                   ui::Icon::Error);
        return false;
    }
    // An update writes "" into newId; a failed statement returns before this, leaving newId as it
    // was.
    if (newId)
        *newId = condition.empty() ? NUMTEXT(double(r.insertId())) : std::string();
    return true;
}

double typedNumber(const QString &text)
{
    double number = 0;
    // A real 0 and a malformed text both give 0; use numberIn to tell them apart.
    return numberIn(text, number) ? number : 0;
}

bool numberIn(const QString &text, double &number)
{
    bool ok = false;
    // The comma becomes a point first, so "12,5" gives 12.5; "1.234,5" becomes "1.234.5" and
    // fails.
    number = QString(text).replace(',', '.').trimmed().toDouble(&ok);
    ok = ok && std::isfinite(number);
    if (!ok)
        number = 0;
    return ok;
}

std::string trimmedText(const QLineEdit *box)
{
    return box->text().trimmed().toStdString();
}

}  // namespace kelvos

// The window SzlaUjSor ("Új sor hozzáadása").
#include "invoicing/szlaujsor.h"

#include "data/bproci.h"
#include "desk/cikk.h"
#include "invoicing/ujszamla.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvos {

std::optional<PreparedLine> ujSorValasztas(const std::string &subId)
{
    // The location ids and addresses are parallel lists; the combo box shows the addresses, and
    // the chosen index selects the id.
    const Locations locations = HELYFELGYUJT(subId);
    QDialog window;
    window.setObjectName("SzlaUjSor");
    window.setWindowTitle(QStringLiteral("Új sor hozzáadása"));
    auto *layout = new QVBoxLayout(&window);
    auto *frame = new QGroupBox(QStringLiteral("Add meg az adatokat"));
    auto *form = new QFormLayout(frame);
    auto *hely = new QComboBox;
    hely->setObjectName("Hely");
    for (const std::string &address : locations.addresses)
        hely->addItem(QString::fromStdString(address));
    form->addRow(QStringLiteral("Szolg. helye"), hely);
    layout->addWidget(frame);
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    buttons->addButton(QStringLiteral("Mégsem"), QDialogButtonBox::RejectRole)->setObjectName("Megsem");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancelling, or a subscriber with no locations (nothing selected), ends the dialog with no
    // line.
    if (ui::EXEC(window) != QDialog::Accepted || hely->currentIndex() < 0)
        return std::nullopt;
    const QString location = QString::fromStdString(locations.ids[size_t(hely->currentIndex())]);
    // The product register is opened only after a location has been chosen; its first value is the
    // product id, and an empty id counts as cancelled.
    const QStringList product = CIKK();
    if (product.value(0).trimmed().isEmpty())
        return std::nullopt;
    // This can still give nothing, when the id is not numeric or does not match exactly one
    // product.
    return kezzelFelvettSor(location, product.value(0));
}

}  // namespace kelvos

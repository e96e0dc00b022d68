// The rights editor "Form_Jog".
#include "shell/users.h"

#include "platform/ui.h"
#include "shell/start.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

namespace kelvos {

namespace {

// The rights in right-number order, with their names in the editor.
const char *const kRights[] = {"Számlázás", "Partner módosítás"};
// The position plus one is the level digit: 1 Jogosult, 2 Belenézhet, 3 Tiltott.
const char *const kLevels[] = {"Jogosult", "Belenézhet", "Tiltott"};

// The level digit of a right (the fourth character of its block); 0 when missing.
int levelOf(const QString &rights, int right)
{
    // Each right takes four characters, its 3-digit number followed by the level digit. For
    // example, in "00110023" right 2 reads position 7 and gets 3. A shorter string gives 0.
    const int pos = right * 4 - 1;
    return pos < rights.size() && rights[pos].isDigit() ? rights[pos].digitValue() : 0;
}

QGroupBox *rightGroup(QWidget *page, int right, int level)
{
    auto *group = new QGroupBox(page);
    // JOGFELVISZ finds the group again by this "Radio<n>" name after the dialog closes.
    group->setObjectName(QStringLiteral("Radio%1").arg(right));
    auto *layout = new QHBoxLayout(group);
    for (int option = 1; option <= 3; ++option) {
        auto *radio = new QRadioButton(QString::fromUtf8(kLevels[option - 1]), group);
        radio->setObjectName(QStringLiteral("Radio%1_%2").arg(right).arg(option));
        // A level that is not 1 to 3 presets "Jogosult".
        radio->setChecked(option == (level >= 1 && level <= 3 ? level : 1));
        layout->addWidget(radio);
    }
    return group;
}

int chosenLevel(const QGroupBox *group)
{
    // The radios are the group's only radio children, in the order rightGroup created them, so
    // list index i is level i + 1. Sharing the parent makes them mutually exclusive.
    const QList<QRadioButton *> radios = group->findChildren<QRadioButton *>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            return i + 1;
    // Falls back to 1 when no radio is checked.
    return 1;
}

}  // namespace

QString JOGFELVISZ(const QString &rights, const QString &login)
{
    QDialog win(FOABLAK());
    win.setObjectName("Form_Jog");
    win.setWindowTitle("Jogosultságok beállítása: " + login);
    win.resize(625, 600);

    auto *tabs = new QTabWidget(&win);
    auto *page = new QWidget(tabs);
    auto *pageLayout = new QVBoxLayout(page);
    // The editor shows exactly the rights in kRights; adding a name there adds a block.
    const int count = int(std::size(kRights));
    for (int right = 1; right <= count; ++right) {
        pageLayout->addWidget(new QLabel(QString::fromUtf8(kRights[right - 1]), page));
        pageLayout->addWidget(rightGroup(page, right, levelOf(rights, right)));
    }
    auto *note = new QLabel(QStringLiteral("Pont = engedélyezve"), page);
    note->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
    pageLayout->addWidget(note);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("Jogok"));

    auto *save = new QPushButton(QStringLiteral("Mentem"), &win);
    save->setObjectName("Bt_Mentem");
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &win);
    cancel->setObjectName("Bt_Megsem");
    QObject::connect(save, &QPushButton::clicked, &win, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &win, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&win);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    // A cancel returns the input string unchanged.
    if (ui::EXEC(win) != QDialog::Accepted)
        return rights;
    QString edited;
    // The string is rebuilt only from the listed rights, so extra blocks in the old string are
    // dropped. For example, right 1 at Jogosult and right 2 at Tiltott give "00110023".
    for (int right = 1; right <= count; ++right)
        edited += QStringLiteral("%1%2")
                      .arg(right, 3, 10, QLatin1Char('0'))
                      .arg(chosenLevel(win.findChild<QGroupBox *>(QStringLiteral("Radio%1").arg(right))));
    return edited;
}

}  // namespace kelvos

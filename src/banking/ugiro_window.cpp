// The collection window "WUgiro": bank, due date, folder, an optional
// subscriber list, and "START", which writes the collection file.
#include "banking/ugiro.h"

#include "data/globals.h"
#include "platform/paths.h"
#include "platform/print_printers.h"
#include "platform/ui.h"
#include "shell/rendszer.h"
#include "shell/start.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// State of the single open window, which the handlers reach through openForm; the widgets it
// points to are owned by the dialog.
struct UgiroForm {
    QPointer<QDialog> window;
    QComboBox *BankVal = nullptr, *FizModVal = nullptr, *Nyomtato = nullptr;
    QDateEdit *FHat = nullptr;
    QLineEdit *VMentUt = nullptr, *Edit_1 = nullptr;
    QCheckBox *CheckLista = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *start = nullptr;
    // Filled by UGIROTKSZ before buildWindow, which builds the bank list from it.
    std::vector<UgiroBankRow> banks;
    // The id from ugiroBankId, compared against the selection in ONCHANGE_BANKVAL.
    std::string collectionBank;
};

// Points at the stack form in UGIROTKSZ only while its dialog runs; each handler does nothing
// while it is null.
UgiroForm *openForm = nullptr;

QString nativeFolder(std::string_view relative)
{
    // cleanPath removes redundant separators and "." or ".." parts from the drive path.
    return QDir::cleanPath(drivePath(relative));
}

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

void buildWindow(UgiroForm &f, QDialog &w)
{
    w.setObjectName("WUgiro");
    w.setWindowTitle(QStringLiteral("Ugiro állomány generálás"));
    w.resize(665, 533);
    auto *outer = new QVBoxLayout(&w);
    auto *title = new QLabel(QStringLiteral("SZOLGÁLTATÓI TERHELÉSEK UGIRO CSOPORTOS BESZEDÉSÉHEZ"), &w);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    auto *grid = new QGridLayout;
    int row = 0;
    f.BankVal = named(new QComboBox(&w), "BankVal");
    // Each item carries the bank Id as its data, which ONCHANGE_BANKVAL and ONCLICK_UGIROSTART
    // read back.
    for (const UgiroBankRow &b : f.banks)
        f.BankVal->addItem(QString::fromStdString(b.Name), QString::fromStdString(b.Id));
    grid->addWidget(new QLabel(QStringLiteral("Válassz Bankot:"), &w), row, 0);
    grid->addWidget(f.BankVal, row++, 1, 1, 2);

    // Tomorrow is the default because ugiroFile rejects today or any earlier day.
    f.FHat = named(new QDateEdit(QDate::currentDate().addDays(1), &w), "FHat");
    f.FHat->setDisplayFormat("yyyy.MM.dd");
    f.FHat->setCalendarPopup(true);
    f.FHat->setToolTip(QStringLiteral("A fizetési határidő nem egyezhet meg a napi dátummal !"));
    grid->addWidget(new QLabel(QStringLiteral("Fizetési határidő:"), &w), row, 0);
    grid->addWidget(f.FHat, row, 1);
    auto *note = new QLabel(QStringLiteral("A dátum MINIMUM a mai naptól +5 banki munkanappal későbbi lehet csak!"), &w);
    note->setStyleSheet("color: red");
    grid->addWidget(note, row++, 2);

    f.FizModVal = named(new QComboBox(&w), "FizModVal");
    // Falls back to the system text list when the global payment-mode array is empty; the second
    // entry is preselected when there is one.
    f.FizModVal->addItems(G.FIZMODTOMB.isEmpty() ? GETSYSTEMTEXTTOARRAY("1", "T_FizMod") : G.FIZMODTOMB);
    f.FizModVal->setCurrentIndex(f.FizModVal->count() > 1 ? 1 : 0);
    grid->addWidget(new QLabel(QStringLiteral("Fizetési mód:"), &w), row, 0);
    grid->addWidget(f.FizModVal, row++, 1);

    f.VMentUt = named(new QLineEdit(nativeFolder("OTP\\IMPORT"), &w), "VMentUt");
    auto *choose = named(new QPushButton(QStringLiteral("Választ"), &w), "Valaszt");
    grid->addWidget(new QLabel(QStringLiteral("Mentés helye"), &w), row, 0);
    grid->addWidget(f.VMentUt, row, 1);
    grid->addWidget(choose, row++, 2);

    f.Nyomtato = named(new QComboBox(&w), "Nyomtato");
    f.Nyomtato->addItems(print::printerNames());
    grid->addWidget(new QLabel(QStringLiteral("Nyomtató"), &w), row, 0);
    grid->addWidget(f.Nyomtato, row++, 1);
    outer->addLayout(grid);

    f.CheckLista = named(new QCheckBox(QStringLiteral("Csak a listában szereplő előfizetőknek:"), &w), "CheckLista");
    outer->addWidget(f.CheckLista);
    auto *listNote = new QLabel(QStringLiteral("Ha csak bizonyos előfizetőknek kell generálni, akkor sub_id lista "
                                               "vesszővel elválasztva (SQL IN részéhez):"), &w);
    listNote->setWordWrap(true);
    outer->addWidget(listNote);
    f.Edit_1 = named(new QLineEdit(&w), "Edit_1");
    f.Edit_1->setEnabled(false);
    outer->addWidget(f.Edit_1);

    f.progress = named(new QProgressBar(&w), "ProgressBar");
    outer->addWidget(f.progress);
    auto *buttons = new QHBoxLayout;
    f.start = named(new QPushButton(QStringLiteral("START"), &w), "START");
    auto *quit = named(new QPushButton(QStringLiteral("Kilép"), &w), "Kilep");
    buttons->addWidget(f.start);
    buttons->addStretch();
    buttons->addWidget(quit);
    outer->addLayout(buttons);

    // The handlers are the global functions, which find this form through openForm.
    QObject::connect(f.start, &QPushButton::clicked, &w, [] { ONCLICK_UGIROSTART(); });
    QObject::connect(quit, &QPushButton::clicked, &w, &QDialog::reject);
    QObject::connect(f.CheckLista, &QCheckBox::toggled, &w, [] { ONCLICK_CHECKLISTA(); });
    // Connected after the items were added, so filling the list does not fire it; the selection
    // made in UGIROTKSZ fires it while openForm is still null, so it has no effect then.
    QObject::connect(f.BankVal, &QComboBox::currentIndexChanged, &w, [] { ONCHANGE_BANKVAL(); });
    // Captures the form by reference, which is fine because it lives in UGIROTKSZ for the dialog's
    // whole run. Only the folder of the chosen file is kept, because the file name always comes
    // from collectionPath.
    QObject::connect(choose, &QPushButton::clicked, &w, [&f] {
        const QString chosen = ui::backend().saveFileName(QStringLiteral("Mentés helye"),
                                                          f.VMentUt->text() + "/" + QFileInfo(collectionPath(".")).fileName(),
                                                          QStringLiteral("*.OTP"));
        if (!chosen.isEmpty())
            f.VMentUt->setText(QFileInfo(chosen).absolutePath());
    });
}

// The totals and the skipped subscribers: the first ones named, every one in "UGIRO.log".
QString finalMessage(const UgiroResult &r)
{
    // Limits the listed skips; for example, 25 skips show 20 and a note about 5 more.
    constexpr size_t kShown = 20;
    QString text = QString::number(r.items) + " számla: " + groupedForint(r.total) + " Ft\n" + r.path;
    if (!r.skipped.empty())
        text += QStringLiteral("\n\nKihagyott előfizetők:");
    for (size_t i = 0; i < r.skipped.size() && i < kShown; ++i)
        text += "\n" + QString::fromStdString(skipLine(r.skipped[i]));
    if (r.skipped.size() > kShown)
        text += "\n... és további " + QString::number(r.skipped.size() - kShown)
                + " előfizető (a teljes lista a UGIRO.log naplóban)";
    return text;
}

}  // namespace

void ONCLICK_CHECKLISTA()
{
    if (openForm)
        openForm->Edit_1->setEnabled(openForm->CheckLista->isChecked());
}

void ONCHANGE_BANKVAL()
{
    if (!openForm)
        return;
    UgiroForm &f = *openForm;
    const std::string id = f.BankVal->currentData().toString().toStdString();
    const bool first = f.BankVal->currentIndex() == 0;
    // The collection bank gets the OTP import folder and the first bank in the list gets the Ugiro
    // folder; any other choice hides START until one of these is selected again.
    if (id == f.collectionBank) {
        f.VMentUt->setText(nativeFolder("OTP\\IMPORT"));
    } else if (first) {
        f.VMentUt->setText(nativeFolder("Ugiro"));
    } else {
        f.start->hide();
        ui::MSGBOX(QStringLiteral("Pillanatnyilag csak BÓLY TKSZ vagy OTP lehet a kiválasztott bank! Az indítás gomb "
                                  "csak akkor jelenik meg, ha ezen bankok közül választ egyet."),
                   QStringLiteral("Figyelem!"));
        return;
    }
    f.start->show();
}

void ONCLICK_UGIROSTART()
{
    if (!openForm)
        return;
    UgiroForm &f = *openForm;
    UgiroRequest request;
    request.due = f.FHat->date();
    request.folder = f.VMentUt->text().trimmed();
    request.bankId = f.BankVal->currentData().toString().toStdString();
    // Checked here so the user sees the message before the file question; ugiroFile repeats the
    // check anyway.
    if (request.due <= QDate::currentDate()) {
        ui::MSGBOX(QStringLiteral("A fizetési határidő nagyobb kell legyen a napi dátumnál!"));
        return;
    }
    if (f.CheckLista->isChecked()) {
        request.only = parseSubIdList(f.Edit_1->text());
        if (!request.only) {
            ui::MSGBOX(QStringLiteral("Az előfizetők listája csak vesszővel elválasztott előfizető számokat "
                                      "tartalmazhat!"), QStringLiteral("Figyelem!"));
            return;
        }
    }
    // The existence check happens here so the user can agree to replace; without replace set,
    // ugiroFile would refuse the existing file.
    const QString path = collectionPath(request.folder);
    if (QFileInfo::exists(path)) {
        if (!ui::QUESTION("A fájl már létezik:\n" + path + "\nFelülírja?", QStringLiteral("Figyelem!")))
            return;
        request.replace = true;
    }
    QProgressBar *bar = f.progress;
    // The maximum is at least 1, so an empty selection still fills the bar at the final call.
    request.progress = [bar](int done, int total) {
        bar->setMaximum(std::max(total, 1));
        bar->setValue(done);
    };
    const UgiroResult r = ugiroFile(request);
    if (!r.written) {
        ui::MSGBOX(r.error, QStringLiteral("Hiba!"), ui::Icon::Error);
        return;
    }
    ui::MSGBOX(finalMessage(r));
    // window is a QPointer to the stack dialog; accepting it ends EXEC in UGIROTKSZ.
    f.window->accept();
}

void UGIROTKSZ()
{
    UgiroForm f;
    f.banks = BANKFILL();
    f.collectionBank = ugiroBankId();
    QDialog w(FOABLAK());
    f.window = &w;
    buildWindow(f, w);
    // Selects the collection bank if it is listed; otherwise the first bank stays current.
    for (int i = 0; i < f.BankVal->count(); ++i)
        if (f.BankVal->itemData(i).toString().toStdString() == f.collectionBank)
            f.BankVal->setCurrentIndex(i);
    // The combo is disabled, so START always works with the preselected collection bank.
    f.BankVal->setEnabled(false);
    // Set only after the window is built and the bank selected, and cleared when EXEC returns, so
    // the handlers never reach the form after it is gone.
    openForm = &f;
    ui::EXEC(w);
    openForm = nullptr;
}

}  // namespace kelvos

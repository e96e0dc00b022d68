// The printed event log of one user: the filter window "DatumbeNaplo" and the pages.
#include "shell/naplo.h"

#include "data/globals.h"
#include "data/gridprint.h"
#include "data/sqlfunc.h"
#include "platform/print_printers.h"
#include "platform/ui.h"
#include "shell/start.h"
#include "shell/sudo.h"
#include "shell/windowcolours.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QMainWindow>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// Vertical positions of the event lines on a page, in the units doc.text takes. Lines go at 40,
// 45, … 275, which gives 48 per page.
constexpr double kFirstLine = 40;
constexpr double kLastLine = 270;
constexpr double kLineStep = 5;

struct Event {
    QString date, subId, modul, msg, user;
};

// Both dates are inclusive, because BETWEEN is compared on the date part of `date`. Rows with an
// empty or NULL user never match. Rows are ordered by time, then by id for equal times.
std::vector<Event> userEvents(const QDate &from, const QDate &to, const QString &user)
{
    Result r = SQL("SELECT `date`, `sub_id`, `modul`, `msg`, `user` FROM system_events WHERE date(`date`) BETWEEN "
                   + sqlQuote(DTOC(from).toStdString()) + " AND " + sqlQuote(DTOC(to).toStdString())
                   + " AND `user` <> '' AND `user` IS NOT NULL AND `user` = " + sqlQuote(user.toStdString())
                   + " ORDER BY `date`, id");
    std::vector<Event> events;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        QString date = QString::fromStdString(row.text("date"));
        // Dashes in the stored date become dots, so the date part is printed as YYYY.MM.DD.
        date.replace('-', '.');
        events.push_back({date, QString::fromStdString(row.text("sub_id")), QString::fromStdString(row.text("modul")),
                          QString::fromStdString(row.text("msg")), QString::fromStdString(row.text("user"))});
    }
    return events;
}

void pageHeader(print::Document &doc, const QString &period)
{
    using print::Align;
    // A new page is opened first, so pageCount() already counts it and the first page shows "Lap:
    // 1".
    doc.newPage();
    doc.text(20, 10, G.PROGNEV, print::font(7));
    doc.text(20, 200, "Lap: " + QString::number(doc.pageCount()), print::font(7), Align::Right);
    doc.text(25, 10, DATETIME(), print::font(7));
    doc.text(25, 105, "Eseménynapló Időszak: " + period, print::font(8, true), Align::Center);
    const print::Font title = print::font(7, true);
    doc.text(35, 10, "Dátum", title);
    doc.text(35, 37, "Ügyfél Id", title, Align::Right);
    doc.text(35, 42, "Modul", title);
    doc.text(35, 65, "Üzenet", title);
    doc.text(35, 200, "User", title, Align::Right);
    // The rule under the column titles sits at 38, just above the first event line at kFirstLine.
    doc.rule(38, 10, 200);
}

// The message is cut where it would run into the user's column.
QString fitted(const QString &text, double widthMm)
{
    // Characters are dropped from the end one at a time until the width measured at size 5 (the
    // message's font size) fits. If even one character is too wide, the result is empty.
    QString t = text;
    while (!t.isEmpty() && PRINTLEN(t.toStdString(), 5) > widthMm)
        t.chop(1);
    return t;
}

void eventLine(print::Document &doc, double row, const Event &e)
{
    using print::Align;
    doc.text(row, 10, e.date, print::font(6));
    if (!e.subId.isEmpty())
        doc.text(row, 37, PICTURE(e.subId.toDouble(), "999999"), print::font(6), Align::Right);
    doc.text(row, 42, e.modul.isEmpty() ? QStringLiteral("ISMERETLEN") : e.modul, print::font(6));
    const double userWidth = PRINTLEN(e.user.toStdString(), 6);
    // The message runs from 65 to 2 units short of the right-aligned user name. For example, a
    // user name 15 wide leaves 200 - 15 - 2 - 65 = 118.
    doc.text(row, 65, fitted(e.msg, 200 - userWidth - 2 - 65), print::font(5));
    doc.text(row, 200, e.user, print::font(6), Align::Right);
}

QComboBox *combo(QDialog &win, const char *name, const QStringList &items, int current)
{
    auto *box = new QComboBox(&win);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    // With no items the box has no selection, and its currentText() is "".
    box->setCurrentIndex(items.isEmpty() ? -1 : current);
    return box;
}

// An empty date box: its minimum date stands for "no date" and shows as blank.
QDateEdit *dateBox(QDialog &win, const char *name)
{
    auto *box = new QDateEdit(&win);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QString::fromLatin1(DATEFORMAT));
    box->setCalendarPopup(true);
    // The minimum date doubles as "no date": the special value text shows it as a blank, and
    // dateOf turns it back into a null QDate. Picking exactly that date therefore also reads as no
    // date.
    box->setMinimumDate(QDate(1900, 1, 1));
    box->setSpecialValueText(QStringLiteral(" "));
    box->setDate(box->minimumDate());
    return box;
}

QDate dateOf(const QDateEdit *box)
{
    return box->date() == box->minimumDate() ? QDate() : box->date();
}

void ONCLICK_START(QDialog &win)
{
    const QDate from = dateOf(win.findChild<QDateEdit *>("Date_Mettol"));
    const QDate to = dateOf(win.findChild<QDateEdit *>("Date_Meddig"));
    const QString user = win.findChild<QComboBox *>("Combo_Felhasznalo")->currentText();
    auto *progress = win.findChild<QProgressBar *>("ProgressBar");
    int events = 0;
    // The callback runs once per event and records the total. If the list is empty it never runs,
    // so events stays 0; the pages built for that case are dropped.
    const print::Document doc = NAPLOLISTA(from, to, user, [progress, &events](int done, int total) {
        events = total;
        // The maximum is at least 1, so the bar is never given a zero range.
        progress->setMaximum(qMax(total, 1));
        progress->setValue(done);
    });
    if (events == 0) {  // nothing to print: the window stays for other dates
        ui::MSGBOX(kNoData, QStringLiteral("Üzenet"));
        return;
    }
    const QString printer = win.findChild<QComboBox *>("Nyomtato")->currentText();
    announcePrint(print::printDocument(doc, printer));
    // The window closes only after printing. The Mégsem button rejects it without printing.
    win.accept();
}

QStringList loginNames()
{
    Result r = SQL("SELECT usernev FROM users ORDER BY usernev ASC");
    QStringList names;
    for (long i = 1; i <= r.LASTREC(); ++i)
        names << QString::fromStdString(HU_WIN(r.GETROW(i).FIELDGET("usernev")));
    return names;
}

}  // namespace

print::Document NAPLOLISTA(const QDate &from, const QDate &to, const QString &user,
                           const std::function<void(int, int)> &progress)
{
    const std::vector<Event> events = userEvents(from, to, user);
    print::Document doc(QStringLiteral("Eseménynapló"));
    const QString period = DTOC(from) + "-" + DTOC(to);
    pageHeader(doc, period);
    double row = kFirstLine;
    int done = 0;
    for (const Event &e : events) {
        eventLine(doc, row, e);
        if (progress)
            progress(++done, int(events.size()));
        if (row > kLastLine) {
            pageHeader(doc, period);
            row = kFirstLine;
        } else {
            row += kLineStep;
        }
    }
    doc.rule(row, 10, 200);
    doc.text(row + 2, 170, "Összesen: ", print::font(7), print::Align::Right);
    doc.text(row + 2, 200, PICTURE(double(events.size()), "999 999 999 999"), print::font(7), print::Align::Right);
    return doc;
}

void NAPLO()
{
    // Users with the admin flag 1 must pass the password re-confirmation, otherwise the window
    // does not open. For everyone else the && skips the prompt, and only the login name "admin"
    // gets in.
    const bool confirmed = G.AUSER.admin == 1 && GETPASSWDFORSUDO();
    if (G.AUSER.admin == 1 && !confirmed)
        return;
    if (!confirmed && G.AUSER.login != "admin")
        return;

    QDialog win(FOABLAK());
    win.setObjectName("DatumbeNaplo");
    win.setWindowTitle(QStringLiteral("Szűrőfeltétel megadása"));
    win.resize(400, 300);
    paintWindow(win, G.AHATTERSZIN);

    const PrinterChoice printers = NYOMTATOVAL();
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Mettől"), dateBox(win, "Date_Mettol"));
    fields->addRow(QStringLiteral("Meddig"), dateBox(win, "Date_Meddig"));
    fields->addRow(QStringLiteral("Nyomtató"),
                   combo(win, "Nyomtato", printers.printers, qMax(printers.defaultPosition - 1, 0)));
    fields->addRow(QStringLiteral("Felhasználó:"), combo(win, "Combo_Felhasznalo", loginNames(), 0));
    auto *progress = new QProgressBar(&win);
    progress->setObjectName("ProgressBar");
    progress->setValue(0);

    auto *start = new QPushButton(QStringLiteral("Start"), &win);
    start->setObjectName("Bt_Start");
    start->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &win);
    cancel->setObjectName("Bt_Megsem");
    QObject::connect(start, &QPushButton::clicked, &win, [&win] { ONCLICK_START(win); });
    QObject::connect(cancel, &QPushButton::clicked, &win, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(&win);
    layout->addLayout(fields);
    layout->addWidget(progress);
    layout->addLayout(buttons);
    ui::EXEC(win);
}

}  // namespace kelvos

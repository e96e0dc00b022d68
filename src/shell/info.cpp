// The small entries of the main menu: manual, about box, delivery-mode
// counts, the settings register with the administrator's re-confirmation, and
// the INFO items.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "shell/menu.h"
#include "shell/rendszer.h"
#include "shell/start.h"
#include "shell/sudo.h"
#include "shell/windowcolours.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QStorageInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace kelvos {

namespace {

void paintBackground(QWidget &w)
{
    paintWindow(w, G.AHATTERSZIN);
}

QString companyEntry(int index)
{
    // An index past the end of G.CEGTOMB gives an empty text, so a missing company entry shows as
    // a blank label.
    return index < G.CEGTOMB.size() ? G.CEGTOMB[index] : QString();
}

// Gigabytes with two decimals, Hungarian style ("12,34 GB").
QString gigabytes(std::uint64_t bytes)
{
    // The divisor is 1024 cubed, so 1610612736 bytes is 1.5 and prints as "1,50 GB"; the Hungarian
    // locale supplies the decimal comma.
    return QLocale(QLocale::Hungarian).toString(double(bytes) / (1024.0 * 1024.0 * 1024.0), 'f', 2) + " GB";
}

// The pie chart of the disk-space window: used and free space.
class DiskPie final : public QWidget {
public:
    DiskPie(std::uint64_t used, std::uint64_t free, QWidget *parent) : QWidget(parent), used_(used), free_(free)
    {
        setObjectName("Grafikon");
        setMinimumSize(260, 260);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pie is the largest square that fits in the widget, less a 20-pixel margin, centred.
        const int side = qMin(width(), height()) - 20;
        const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        const double total = double(used_) + double(free_);
        // Qt measures pie angles in sixteenths of a degree, and 5760 is a full circle. Used 30 and
        // free 10 give 4320, three quarters of the circle. When both are zero the used span is 0,
        // and the whole circle is drawn in the free colour.
        const int usedSpan = total > 0 ? int(std::lround(5760.0 * double(used_) / total)) : 0;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(kUsed);
        // The pie starts at 12 o'clock (90 degrees), and negative spans run clockwise. The free
        // slice starts where the used one ends and covers the rest of the circle.
        p.drawPie(box, 90 * 16, -usedSpan);
        p.setBrush(kFree);
        p.drawPie(box, 90 * 16 - usedSpan, -(5760 - usedSpan));
    }

public:
    // Public so that the legend labels use the same colours as the slices.
    static inline const QColor kUsed{200, 60, 60};
    static inline const QColor kFree{70, 150, 80};

private:
    std::uint64_t used_, free_;
};

QLabel *legend(QWidget *parent, const char *name, const QString &text, const QColor &c)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette pal = label->palette();
    // The label text is drawn a shade darker than the colour of its slice.
    pal.setColor(QPalette::WindowText, c.darker(130));
    label->setPalette(pal);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(11);
    label->setFont(f);
    return label;
}

}  // namespace

QString MANUALFILE()
{
    // The manual lives in the program's resources and is written out beside
    // the working files, so that the desktop's viewer can open it.
    const QString folder = homePath("Sugo");
    if (!ensureFolder(folder))
        return {};
    QDirIterator it(":/manual", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path below ":/manual/" is kept, so subfolders of the resource reappear under the
        // target folder.
        const QString target = QDir(folder).filePath(source.mid(QStringLiteral(":/manual/").size()));
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        const QByteArray content = in.readAll();
        QFile existing(target);
        // A file whose content already matches is left alone, so repeated calls do not rewrite the
        // folder.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
            continue;
        // The read handle is closed before the same file is opened for writing.
        existing.close();
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        // A failed open or a short write abandons the whole copy and returns an empty result.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
            return {};
    }
    const QString manual = QDir(folder).filePath("kezikonyv.html");
    // A path is returned only when the entry page exists after copying.
    return QFileInfo::exists(manual) ? manual : QString();
}

void HELP()
{
    const QString manual = MANUALFILE();
    // Writing and opening fail with separate messages; the second one gives the path so the user
    // can open the manual by hand.
    if (manual.isEmpty()) {
        ui::MSGBOX("A kézikönyvet nem sikerült kiírni ide: " + homePath("Sugo"), QStringLiteral("Súgó"),
                   ui::Icon::Warning);
        return;
    }
    if (!openWithAssociatedProgram(manual))
        ui::MSGBOX("A kézikönyv nem nyitható meg. Nyissa meg böngészővel: " + manual, QStringLiteral("Súgó"),
                   ui::Icon::Warning);
}

void KESZITETTE()
{
    QDialog win(FOABLAK());
    win.setObjectName("WNevjegy");
    win.setWindowTitle(QStringLiteral("Névjegy"));
    paintBackground(win);
    win.setMinimumWidth(420);

    auto *layout = new QVBoxLayout(&win);
    auto *name = new QLabel(G.PROGNEV, &win);
    name->setObjectName("Label_Prognev");
    QFont big = name->font();
    big.setPointSize(18);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    auto line = [&](const char *objectName, const QString &text) {
        auto *l = new QLabel(text, &win);
        l->setObjectName(objectName);
        l->setAlignment(Qt::AlignCenter);
        // Plain text stops company data that contains markup-like characters from being rendered
        // as rich text.
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
    };
    line("Label_Frissites", QStringLiteral("Utolsó frissítés: 2020.06.09."));
    layout->addSpacing(12);
    // The first two entries of G.CEGTOMB are shown as the company's name and address.
    line("Label_CegNev", companyEntry(0));
    line("Label_CegCim", "Címe: " + companyEntry(1));
    layout->addSpacing(12);

    auto *close = new QPushButton(QStringLiteral("Bezár"), &win);
    close->setObjectName("Bt_Bezar");
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &win, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignCenter);
    ui::EXEC(win);
}

void KEZBESITESIMODOKSZAMOSSAGA()
{
    // Counts active monthly subscriptions per delivery mode, with one message line per mode such
    // as "mode: 12 db"; when there are no rows the box is empty.
    Result r = SQL("SELECT szla_kezbesites AS kezbesites, count(id) AS cnt FROM subs WHERE AKTIV=\"A\" AND "
                   "billing_cycle=\"Havi\" GROUP BY szla_kezbesites");
    QStringList lines;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        lines << QString::fromStdString(HU_WIN(row.FIELDGET("kezbesites"))) + ": "
                     + QString::number(row.FIELDGET("cnt").integer()) + " db";
    }
    ui::MSGBOX(lines.join('\n'), QStringLiteral("Kézbesítési módok számossága:"));
}

void RENDSZERADATOKSUDO(const QString &group)
{
    // An empty or blank group falls back to group "1"; otherwise the trimmed text is used.
    const QString g = group.trimmed().isEmpty() ? QStringLiteral("1") : group.trimmed();
    // Only users whose admin is 1 must re-confirm. G.LSUDO is cleared before GETPASSWDFORSUDO is
    // called, and a failed confirmation returns without opening the register.
    if (G.AUSER.admin == 1) {
        G.LSUDO = false;
        if (!GETPASSWDFORSUDO())
            return;
    }
    RENDSZER(g);
    SQLTOMBTOLT("1");
    // The main window's title is then rebuilt from the program name, ten blanks and the current
    // first company entry.
    if (QMainWindow *w = FOABLAK())
        w->setWindowTitle(G.PROGNEV + QString(10, ' ') + "[ " + companyEntry(0) + " ]");
}

void LEVELSZERZONEK()
{
    // The support address comes from the installation settings, with a built-in default, and is
    // trimmed of surrounding blanks.
    const QString address = installSetting("support/email", "support@kelvos.invalid").trimmed();
    QUrl url("mailto:" + address);
    QUrlQuery query;
    query.addQueryItem("subject", G.PROGNEV);
    query.addQueryItem("body", QStringLiteral("Üzenet:"));
    url.setQuery(query);
    // Full encoding percent-escapes the accented letters and spaces of the subject and body in the
    // link.
    if (!openWithAssociatedProgram(url.toString(QUrl::FullyEncoded)))
        ui::MSGBOX("A levelezőprogram nem indítható. A támogatás címe: " + address, QStringLiteral("Levél"),
                   ui::Icon::Warning);
}

void IPCIM()
{
    ui::MSGBOX("IP cím: " + QString::fromStdString(ownIpAddress()));
}

void SZABADHELY()
{
    // The volume of the working folder stands for the program's drive.
    const QString home = homeDir();
    const QStorageInfo volume(home);
    // The window title is the volume's root path, or the working folder itself when Qt cannot
    // identify the volume.
    const QString root = volume.isValid() && !volume.rootPath().isEmpty() ? volume.rootPath() : home;
    const DiskSpace space = diskSpace(home);
    // Free space is capped at the total so that the unsigned subtraction cannot wrap: total 100
    // and free 120 give free 100 and used 0.
    const std::uint64_t free = std::min(space.free, space.total);
    const std::uint64_t used = space.total - free;

    QDialog win(FOABLAK());
    win.setObjectName("SzabadHely");
    win.setWindowTitle(root);
    paintBackground(win);
    win.resize(420, 420);
    auto *layout = new QVBoxLayout(&win);
    layout->addWidget(new DiskPie(used, free, &win), 1);
    layout->addWidget(legend(&win, "Label_Foglalt", "Foglalt terület: " + gigabytes(used), DiskPie::kUsed));
    layout->addWidget(legend(&win, "Label_Szabad", "Szabad terület: " + gigabytes(free), DiskPie::kFree));
    auto *hint = new QLabel(QStringLiteral("Esc: bezár"), &win);
    hint->setObjectName("Label_Esc");
    layout->addWidget(hint, 0, Qt::AlignRight);
    ui::EXEC(win);  // Esc closes a dialog
}

void GREENWICHIDO()
{
    // The time is UTC, in year.month.day order with a 24-hour clock.
    ui::MSGBOX("Greenwich-i idő (UTC): " + QDateTime::currentDateTimeUtc().toString("yyyy.MM.dd hh:mm:ss"),
               QStringLiteral("Greenwich-i idő"));
}

void WORKGROUPGEPNEV()
{
    ui::MSGBOX("Workgroup: " + QString::fromStdString(workgroup()) + " Gépnév: "
               + QString::fromStdString(computerName()) + " Felhasználó: " + QString::fromStdString(osUserName()));
}

}  // namespace kelvos

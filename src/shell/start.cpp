// Start-up: global settings, run-time conventions, working folders, the main
// window FoAblak with its strip and menu, the TLS check and the message loop.
#include "shell/start.h"

#include "data/globals.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "shell/login.h"
#include "shell/menu.h"
#include "shell/navreportlock.h"
#include "shell/windowcolours.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <QVBoxLayout>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace kelvos {

namespace {

QPointer<QMainWindow> g_foablak;

// Runs a function for one kind of event of one object.
class EventHook final : public QObject {
public:
    EventHook(QObject *target, QEvent::Type type, std::function<bool(QEvent *)> fn)
        : QObject(target), type_(type), fn_(std::move(fn))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override { return e->type() == type_ && fn_(e); }

private:
    QEvent::Type type_;
    std::function<bool(QEvent *)> fn_;
};

// Enter in an input control runs the control's own Enter action and then
// moves the focus to the next control (instead of pressing the window's
// default button). Grids keep Enter for their cell editors, and the standard
// message, input and file boxes keep Enter for their OK button.
class EnterMovesFocus final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(ev);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !movesOnEnter(focus))
            return false;
        if (obj == focus) {
            QPointer<QWidget> control(focus);
            QTimer::singleShot(0, focus, [control] {
                if (control && control->hasFocus()) {
                    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                    QCoreApplication::sendEvent(control, &tab);
                }
            });
            return false;
        }
        // The same key travelling up to the window: it must not press the default button.
        return obj->isWidgetType() && static_cast<QWidget *>(obj)->isAncestorOf(focus);
    }

private:
    static bool movesOnEnter(QWidget *w)
    {
        if (!(qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
              || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)))
            return false;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p))
                return false;
        QWidget *win = w->window();
        return !(qobject_cast<QInputDialog *>(win) || qobject_cast<QMessageBox *>(win)
                 || qobject_cast<QFileDialog *>(win));
    }
};

// The background picture "Hatterkep", scaled to cover the area below the strip.
class Hatterkep final : public QWidget {
public:
    explicit Hatterkep(QWidget *parent) : QWidget(parent), picture_(":/Kepek/Hatter.png")
    {
        setObjectName("Hatterkep");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), colour(G.AHATTERSZIN));
        if (picture_.isNull())
            return;
        const QSize size = picture_.size().scaled(this->size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(target, picture_);
    }

private:
    QPixmap picture_;
};

// The main window: opening runs the login once, closing logs out.
class FoAblakWindow final : public QMainWindow {
public:
    bool loginOnOpen = false;
    bool endsProgram = false;

protected:
    void showEvent(QShowEvent *e) override
    {
        QMainWindow::showEvent(e);
        if (loginOnOpen && !loginStarted_) {
            loginStarted_ = true;
            // After the window is on screen, from the message loop.
            QTimer::singleShot(0, this, [] { LOGIN(); });
        }
    }
    void closeEvent(QCloseEvent *e) override
    {
        if (NAVREPORTREFUSESCLOSING()) {
            e->ignore();
            return;
        }
        LOGOUT();
        e->accept();
        if (endsProgram)
            QCoreApplication::quit();
    }

private:
    bool loginStarted_ = false;
};

QLabel *picture(QWidget *parent, const char *name, const QString &file, QSize size)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(size);
    label->setPixmap(QPixmap(file).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    label->hide();
    return label;
}

// The strip across the top: alert and database-error pictures, the test
// environment label and the help button at the right end.
QFrame *buildStrip(QWidget *parent)
{
    auto *strip = new QFrame(parent);
    strip->setObjectName("GombKeret");
    strip->setFixedHeight(40);
    strip->setFrameShape(QFrame::StyledPanel);

    QLabel *alert = picture(strip, "image_alert", ":/Kepek/alert.png", {170, 35});
    alert->move(3, 2);
    alert->setCursor(Qt::PointingHandCursor);
    alert->setToolTip(QStringLiteral("Események, amelyekkel foglalkozni kell"));
    new EventHook(alert, QEvent::MouseButtonRelease, [](QEvent *) {
        MENUDISPATCH("WINEVENTSALERT");
        return true;
    });

    QLabel *dbError = picture(strip, "image_db_error", ":/Kepek/db_error.png", {336, 35});
    dbError->move(178, 2);

    auto *dev = new QLabel(strip);
    dev->setObjectName("DevLabel1");
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(18);
    font.setBold(true);
    dev->setFont(font);
    QPalette pal = dev->palette();
    pal.setColor(QPalette::WindowText, QColor(160, 40, 40));
    dev->setPalette(pal);
    dev->move(520, 2);
    dev->resize(100, 35);

    auto *help = new QToolButton(strip);
    help->setObjectName("GombSugo");
    help->setToolTip(QStringLiteral("Súgó"));
    help->setIcon(QIcon(":/Kepek/sugo.png"));
    help->setIconSize({30, 30});
    help->setAutoRaise(true);
    help->setFixedSize(36, 36);
    QObject::connect(help, &QToolButton::clicked, help, [] { HELP(); });

    // The help button keeps to the right end; the label fills the space between.
    new EventHook(strip, QEvent::Resize, [strip, help, dev](QEvent *) {
        help->move(strip->width() - help->width() - 3, 2);
        dev->resize(qMax(0, help->x() - dev->x() - 6), 35);
        return false;
    });
    return strip;
}

}  // namespace

// ---- Conventions and checks

QString CYEARMONTHOF(const QDate &date)
{
    return QString::number(date.year()) + "_" + QString::number(date.month()) + "_";
}

QString DTOC(const QDate &date)
{
    return date.isValid() ? date.toString(DATEFORMAT) : QString();
}

QDate CTOD(const QString &text)
{
    return QDate::fromString(text.trimmed(), DATEFORMAT);
}

void INITGLOBALS()
{
    G = Globals();
    G.CYEARMONTH = CYEARMONTHOF(QDate::currentDate());
    loadInstallationSettings();
}

void RUNTIMECONVENTIONS()
{
    // Hungarian language: messages of the standard dialogs, letter case and sorting.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    static QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Hungarian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);

    // The font names the windows are described with print and show in the installed look-alikes.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Arial", "Liberation Sans");

    // Tool tips: black on yellow.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(255, 255, 0));
    tips.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    QToolTip::setPalette(tips);

    // Enter moves the focus to the next control.
    if (qApp)
        qApp->installEventFilter(ENTERMOVESFOCUS());  // installing twice keeps one
}

QObject *ENTERMOVESFOCUS()
{
    static EnterMovesFocus *filter = new EnterMovesFocus(qApp);
    return filter;
}

QString MISSINGPRINTFONT()
{
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Mono")})
        if (!installed.contains(family, Qt::CaseInsensitive))
            return family;
    return {};
}

void CHECKPRINTFONTS()
{
    // Barcodes are drawn as bars, so no barcode font is needed; the prints need their text fonts.
    const QString missing = MISSINGPRINTFONT();
    if (!missing.isEmpty())
        ui::MSGBOX("HIBA: Nincs a nyomtatáshoz szükséges betűtípus telepítve ! (" + missing + ")",
                   QStringLiteral("HIBA"), ui::Icon::Error);
}

void CREATEWORKFOLDERS()
{
    // A folder that cannot be created stops nothing: the first Part that writes there reports it.
    for (const char *folder : {"Ugiro", "Import", "Dokumentumok", "Szerzodések", "Rendszer", "Xml", "Xml\\KSA"})
        ensureFolder(homePath(folder));
}

bool HASTLS()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL);
}

// ---- The main window

QMainWindow *BUILDFOABLAK(bool loginOnOpen)
{
    auto *win = new FoAblakWindow;
    win->loginOnOpen = loginOnOpen;
    win->setObjectName("FoAblak");
    win->setWindowTitle(G.PROGNEV);
    paintWindow(*win, G.AHATTERSZIN);

    auto *central = new QWidget(win);
    central->setObjectName("FoAblakTer");
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildStrip(central));
    layout->addWidget(new Hatterkep(central), 1);
    win->setCentralWidget(central);

    QMenuBar *bar = win->menuBar();
    bar->setObjectName("FoMenu");
    const QColor back = colour(G.AHATTERSZIN);
    bar->setStyleSheet(QStringLiteral("QMenuBar { background-color: %1; }").arg(back.name()));
    BUILDMENU(bar);

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), win);
    f1->setObjectName("F1");
    QObject::connect(f1, &QShortcut::activated, win, [] { HELP(); });

    // Position 0,0 and the size of the desktop.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        win->setGeometry(screen->availableGeometry());
    g_foablak = win;
    return win;
}

QMainWindow *FOABLAK()
{
    return g_foablak.data();
}

void KILEP()
{
    if (QMainWindow *w = FOABLAK())
        w->close();
}

// ---- The program

int MAIN(const MainOptions &options)
{
    INITGLOBALS();                 // 1. global settings
    RUNTIMECONVENTIONS();          // 2. run-time conventions
    CHECKPRINTFONTS();             // 3. fonts of the prints
    CREATEWORKFOLDERS();           // 4. working folders

    std::unique_ptr<QMainWindow> win(BUILDFOABLAK(options.login && !options.measureStartup));  // 5.
    static_cast<FoAblakWindow *>(win.get())->endsProgram = true;

    if (!HASTLS()) {               // 6. TLS support of the HTTPS client
        ui::MSGBOX(QStringLiteral("SSL szükséges!!"));
        win->close();
        return 1;
    }

    win->showMaximized();          // 7. the window's open event starts the login
    if (options.measureStartup) {
        QTimer::singleShot(0, win.get(), [started = options.started, w = win.get()] {
            QCoreApplication::processEvents();
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            std::printf("FoAblak shown: %.1f ms\n", ms.count());
            std::fflush(stdout);
            w->close();
        });
    }
    return QApplication::exec();
}

}  // namespace kelvos

#include "shell/menuwindows.h"

#include "data/globals.h"
#include "platform/ui.h"
#include "shell/menu.h"
#include "shell/start.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvos {

namespace {

QColor colour(const Rgb &c)
{
    return QColor(c.r, c.g, c.b);
}

// A small modal window: a title, an explanation and the buttons given (the
// last is "Bezár"). Returns the dialog's result: the index + 1 of the button
// pressed, 0 for "Bezár" or Esc.
int infoWindow(const QString &name, const QString &title, const QString &text, const QStringList &buttons)
{
    QDialog win(FOABLAK());
    win.setObjectName(name);
    win.setWindowTitle(title);
    win.setAutoFillBackground(true);
    QPalette pal = win.palette();
    pal.setColor(QPalette::Window, colour(G.AHATTERSZIN));
    win.setPalette(pal);
    win.resize(560, 240);

    auto *layout = new QVBoxLayout(&win);
    auto *label = new QLabel(text, &win);
    label->setObjectName("Label_Info");
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons[i], &win);
        b->setObjectName(QStringLiteral("Bt_%1").arg(i + 1));
        QObject::connect(b, &QPushButton::clicked, &win, [&win, i] { win.done(i + 1); });
        row->addWidget(b);
    }
    auto *close = new QPushButton(QStringLiteral("Bezár"), &win);
    close->setObjectName("Bt_Bezar");
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &win, [&win] { win.done(0); });
    row->addWidget(close);
    layout->addLayout(row);
    return ui::EXEC(win);
}

QString endpointLine()
{
    return G.CNAVENDPOINTURL.isEmpty() ? QStringLiteral("(nincs beállítva)") : G.CNAVENDPOINTURL;
}

}  // namespace

void CSOPBEFIZ()
{
    const int pressed = infoWindow(
        "CsopBefiz", QStringLiteral("Csoportos befizetések"),
        QStringLiteral("A csoportos befizetések régi rögzítő ablaka.\n\n"
                       "A banki, postai és kártyás befizetések beolvasása, párosítása és könyvelése "
                       "a \"Csoportos befizetések ÚJ!\" menüpontban történik; ez az ablak csak oda vezet."),
        {QStringLiteral("Csoportos befizetések ÚJ!")});
    if (pressed == 1)
        MENUDISPATCH("CSOPBEFIZNEW");
}

void NAV3TESTUPLOAD()
{
    infoWindow("Nav3TestUpload", QStringLiteral("Nav3TestUpload()"),
               QStringLiteral("Fejlesztői próba: teszt számlák feltöltése a NAV Online Számla rendszer teszt "
                              "végpontjára.\n\nVégpont: ")
                   + endpointLine()
                   + QStringLiteral("\n\nA próbafeltöltés a NAV ügyfél (számla adatszolgáltatás) elkészülte után "
                                    "indítható innen. Éles környezetben nem használható."),
               {});
}

void CHECKNAV3TESTUPLOAD()
{
    infoWindow("CheckNav3TestUpload", QStringLiteral("CheckNav3TestUpload()"),
               QStringLiteral("Fejlesztői próba: a teszt végpontra feltöltött próbaszámlák feldolgozási "
                              "állapotának lekérdezése.\n\nVégpont: ")
                   + endpointLine()
                   + QStringLiteral("\n\nAz állapotlekérdezés a NAV ügyfél elkészülte után indítható innen. "
                                    "Éles környezetben nem használható."),
               {});
}

}  // namespace kelvos

// The desk's buttons: one table wires each button to the function that does
// its work, the invoice number search, and the rights that hide buttons.
#include "desk/pult.h"

#include "banking/csopbefiz.h"
#include "data/globals.h"
#include "desk/befiz.h"
#include "desk/dij.h"
#include "desk/elofizeto.h"
#include "desk/hely.h"
#include "data/gridprint.h"
#include "data/sqlfunc.h"
#include "desk/pult_controls.h"
#include "desk/statuszcsere.h"
#include "invoicing/befiznyom.h"
#include "invoicing/bizstorno.h"
#include "invoicing/csekk.h"
#include "invoicing/ekozlo.h"
#include "invoicing/jovair.h"
#include "invoicing/pdfszamla.h"
#include "invoicing/szlanyomtatas.h"
#include "invoicing/ujszamla.h"
#include "platform/ui.h"
#include "shell/jogosultsag.h"
#include "shell/menu.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstring>

namespace kelvos {

// Declared here so that the button table below can name them; ONCLICK_PDFBETOLTES is the one the
// documents page defines.
void ONCLICK_TICKETMEGNYITAS();
void ONCLICK_ELOFIZHIBAJEGYOLD();
void ONCLICK_PDFBETOLTES();

namespace {

// One entry of the button table. `name` is the object name that makePultButton gives the button,
// and the one pultButton and hide look it up by. `action` is a plain function pointer, so the
// table's captureless lambdas convert to it.
struct PultButton {
    const char *name;
    const char *caption;
    const char *toolTip;
    void (*action)();
    bool needsSubscriber = false;  // works on the current subscriber: refused while none is selected
};

// A named flag so that table rows read as "works on the subscriber"; rows that leave it out keep
// the default false and run with no subscriber selected.
constexpr bool kOnSubscriber = true;

// Buttons whose function is not built yet say so with FEJLESZTESALATT and
// the function's name; the work that builds the function wires it here.
const PultButton kButtons[] = {
    // Above and right of the subscriber grid
    {"Bt_SzamlaszamKeres", "Számlaszámot keres", "", SZLASZAMKER},
    {"Bt_KeresoTorles", "X", "Kereső mezők törlése", ONACTION_CLEARTHESEARCHFIELDS},
    {"Bt_UjElofizeto", "Új előfizető", "", [] { ELOFIZETO(QStringLiteral("UJ")); }},
    {"Bt_Szerkesztes", "Szerkesztés", "", [] { ELOFIZETO(); }, kOnSubscriber},
    {"Bt_StatuszValtoztat", "Státuszt változtat", "", STATUSZCSERE, kOnSubscriber},
    {"Bt_SzerzSugo", "?", "Súgó a szerződéshez", [] { FEJLESZTESALATT("SZERZSUGO"); }},
    {"Bt_SzerzodesNyomt", "Szerződés nyomt.", "", [] { FEJLESZTESALATT("SZERZODESTNYOMTAT"); }, kOnSubscriber},
    {"Bt_OfficeExport", "Office-ba exportál", "", [] { GRID_TOOPENOFFICE(PULTABLAK(), QStringLiteral("GridPart")); }},
    // Services page
    {"Bt_UjHely", "Új hely", "", [] { HELYFEL(QStringLiteral("UJ")); }, kOnSubscriber},
    {"Bt_HelyTorles", "Hely törlés", "", HELYTOROL, kOnSubscriber},
    {"Bt_UjDijcsomag", "Új díjcsomag", "", [] { DIJFEL(QStringLiteral("UJ")); }, kOnSubscriber},
    {"Bt_DijtetelTorles", "Díjtétel törlés", "", DIJTOROL, kOnSubscriber},
    {"Bt_UjTelefon", "Új telefon", "", [] { FEJLESZTESALATT("TELFEL"); }, kOnSubscriber},
    {"Bt_TelefonTorles", "Telefon törlés", "", [] { FEJLESZTESALATT("TELTOROL"); }, kOnSubscriber},
    {"Bt_Interfesz", "Interfész", "", [] { FEJLESZTESALATT("TELINTERFESZ"); }, kOnSubscriber},
    {"Bt_ReszletesSzamla", "Részletes számla", "", [] { FEJLESZTESALATT("TELSZLARESZLETEZ"); }, kOnSubscriber},
    {"Bt_UjEszkoz", "Új Eszköz", "", [] { FEJLESZTESALATT("BOXFEL"); }, kOnSubscriber},
    {"Bt_EszkozTorles", "Eszköz törlés", "", [] { FEJLESZTESALATT("BOXTOROL"); }, kOnSubscriber},
    {"Bt_DigiFesz", "Digi-Fész", "", [] { FEJLESZTESALATT("DIGIPANEL"); }, kOnSubscriber},
    // Account page
    {"Bt_UjBefizetes", "Új Befizetés", "", [] { BEFIZET(QStringLiteral("UJ"), QStringLiteral("Pult")); }, kOnSubscriber},
    {"Bt_Nyomtat", "Nyomtat", "", BEFIZNYOM, kOnSubscriber},
    {"Bt_RontottElo", "Rontott / Élő", "", BIZSTORNO, kOnSubscriber},
    {"Bt_Jovairas", "Jóváírás", "", [] { JOVAIR(); }, kOnSubscriber},
    {"Bt_UjSzamla", "Új Számla", "", UJSZAMLA, kOnSubscriber},
    {"Bt_SzamlatNyomtat", "Számlát nyomtat", "", [] { EGYSZLANYOMNEW(1); }, kOnSubscriber},
    {"Bt_SzamlatNez", "Számlát néz", "", [] { EGYSZLANYOM(2); }, kOnSubscriber},
    {"Bt_CsekkNyomtatas", "Csekk nyomtatás", "", [] { ECSEKK(); }, kOnSubscriber},
    {"Bt_SargaCsekk", "Sárga csekk nyom.", "", [] { ESARGACSEKK(); }, kOnSubscriber},
    {"Bt_PdfUjrakuld", "PDF újraküld", "", [] { CREATEPDFINVOICE(); }, kOnSubscriber},
    {"Bt_EgyenlegKozlo", "Egyenleg közlő", "", EKOZLO, kOnSubscriber},
    {"Bt_FizetesiFelszolitas", "Fizetési felszólítás", "", [] { FEJLESZTESALATT("RFELSZ"); }, kOnSubscriber},
    {"Bt_Hatralekos", "Hátralékos", "", [] { FEJLESZTESALATT("RECUP_INIT"); }, kOnSubscriber},
    {"Bt_NavLekerd", "NAV Lekérd.", "", PULT_CHECKINVOICESSTATUSFROMNAV},
    {"Bt_BefizKereses", "Befiz. keresés", "", ONCLICK_CSOPBEFIZNEW, kOnSubscriber},
    // Fault tickets page
    {"Bt_HibaFelvetel", "Hiba felvétel", "", [] { FEJLESZTESALATT("HIBAFELVET"); }, kOnSubscriber},
    {"Bt_FelvetelJavit", "Felvételt javít", "", [] { FEJLESZTESALATT("HIBAFELVET"); }, kOnSubscriber},
    {"Bt_Elharitas", "Elhárítás", "", [] { FEJLESZTESALATT("HIBELHARIT"); }, kOnSubscriber},
    {"Bt_HibaTorol", "Töröl", "", [] { FEJLESZTESALATT("HIBATOROL"); }, kOnSubscriber},
    {"Bt_MunkalapNyomtatas", "Munkalap nyomtatás", "", [] { FEJLESZTESALATT("MUNKALAP"); }, kOnSubscriber},
    // Tickets page
    {"Bt_TicketFrissites", "Frissítés !!!", "", GRIDFILL_TICKETS},
    {"Bt_TicketMegnyitas", "<- Ticket megnyitás", "", ONCLICK_TICKETMEGNYITAS},
    {"Bt_ElofizHibajegyOld", "Előfiz.hibajegy old.", "", ONCLICK_ELOFIZHIBAJEGYOLD, kOnSubscriber},
    // Documents page
    {"Bt_PdfBetoltes", "PDF betöltése", "", ONCLICK_PDFBETOLTES},
    {"Bt_PdfImport", "PDF Import...", "", [] { FEJLESZTESALATT("PDFIMPORT"); }, kOnSubscriber},
};

// Finds a table entry by a linear strcmp over kButtons. The first match wins, so a name listed
// twice would hide its later entry; a name not in the table gives nullptr.
const PultButton *buttonNamed(const char *name)
{
    for (const PultButton &b : kButtons)
        if (std::strcmp(b.name, name) == 0)
            return &b;
    return nullptr;
}

// Each name is looked up among the open desk's children; a name with no such button, or a call
// while no desk is open, is skipped without notice.
void hide(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (QPushButton *b = pultButton(name))
            b->hide();
}

}  // namespace

// The button is always created and named, even for a name missing from the table, so it can still
// be laid out and found by pultButton; such a button gets no caption, no tool tip and no click
// action.
QPushButton *makePultButton(QWidget *parent, const char *name)
{
    const PultButton *b = buttonNamed(name);
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    if (!b)
        return button;
    button->setText(QString::fromUtf8(b->caption));
    button->setToolTip(QString::fromUtf8(b->toolTip));
    // The lambda holds a pointer into the static table, which lives as long as the program. The
    // subscriber check runs at click time, so PULTHASSUBSCRIBER shows its message instead of the
    // action running. The button is the connection's context, so the connection ends with the
    // button.
    QObject::connect(button, &QPushButton::clicked, button, [b] {
        if (!b->needsSubscriber || PULTHASSUBSCRIBER())
            b->action();
    });
    return button;
}

// findChild searches all the window's descendants by object name, so buttons on every page of
// Tab_2 are found too.
QPushButton *pultButton(const char *name)
{
    QWidget *w = PULTABLAK();
    return w ? w->findChild<QPushButton *>(name) : nullptr;
}

// Needs the buttons already built: Bt_Szerkesztes is renamed through pultButton with no null
// check. For the invoicing right, level 3 hides everything level 2 hides plus "PDF újraküld", and
// also clears pdfResendAllowed. For the editing right, level 2 hides only "Új előfizető" and turns
// "Szerkesztés" into "Megnéz", while level 3 hides six buttons.
void applyPultRights(PultControls &d)
{
    const int invoicing = JOGOSULT(1);
    if (invoicing == 2 || invoicing == 3)
        hide({"Bt_SzamlatNyomtat", "Bt_UjSzamla", "Bt_NavLekerd", "Bt_Jovairas"});
    if (invoicing == 3) {
        hide({"Bt_PdfUjrakuld"});
        d.pdfResendAllowed = false;
    }
    const int editing = JOGOSULT(2);
    if (editing == 2) {
        hide({"Bt_UjElofizeto"});
        pultButton("Bt_Szerkesztes")->setText(QStringLiteral("Megnéz"));
    }
    if (editing == 3)
        hide({"Bt_UjElofizeto", "Bt_Szerkesztes", "Bt_SzerzSugo", "Bt_StatuszValtoztat", "Bt_SzerzodesNyomt",
              "Bt_OfficeExport"});
}

// Cancelling the input box, or answering with blanks, does nothing. The trimmed number is quoted
// into a lookup on invoices.biz, and a network error is logged. The function only writes the found
// subscriber id into sId; it does not run the search itself.
void SZLASZAMKER()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    const std::optional<QString> answer =
        ui::INPUTBOX(QStringLiteral("Kérem a számlaszámot:"), QStringLiteral("Számlaszám kereső"));
    if (!answer || answer->trimmed().isEmpty())
        return;
    Result r = SQL("Select sub_id as Id, biz as Biz from invoices where biz=" + sqlQuote(answer->trimmed().toStdString()));
    if (r.NETERR())
        return pultLogError(QStringLiteral("Pult.SzlaSzamKer()"), QString::fromStdString(r.errorText()));
    if (r.LASTREC() == 0) {
        ui::MSGBOX(QStringLiteral("Nincs ilyen bizonylatszám!"));
        return;
    }
    // Result rows count from 1; when several invoices share the number, the first row's subscriber
    // is used.
    d->sId->setText(QString::fromStdString(NUMTEXT(r.GETROW(1).num("Id"))));
}

}  // namespace kelvos

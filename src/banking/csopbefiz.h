#pragma once
// The deposit window "CsopBefizNew": importing the day's bank, post and card
// files, processing the new deposits and searching the archive. The window's
// tabs share one state; the processing tab registers its reload, count and
// save steps here so that the import and the closing can call them.

#include <QDate>
#include <QDialog>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QDateEdit;
class QTabWidget;
class QWidget;

namespace kelvos {

// The window's state, shared by its tabs.
struct CsopBefiz {
    QPointer<QDialog> window;
    QTabWidget *tabs = nullptr;  // "Importálás", "Feldolgozás", "Archívum"

    // The subscriber mode (opened from the desk): the subscriber, and the
    // two "Banki befizetés:" pickers that bound the parked deposits listed.
    long long subscriber = 0;
    bool subscriberMode() const { return subscriber > 0; }
    QDateEdit *dateFrom = nullptr, *dateTo = nullptr;
    QDate from() const;
    QDate to() const;

    // Set while a file is imported, the processing grid is loaded or
    // identified, or the payments are saved.
    bool busy = false;

    // Filled by the processing tab: reload and identify its grid; count its
    // rows of a status; save as its button does (without its question).
    std::function<void()> reloadDeposits;
    std::function<int(const std::string &status)> countRows;
    std::function<void()> saveDeposits;
    // Filled by this window: the monthly summary and the archive list again.
    std::function<void()> reloadSummary;
    std::function<void()> reloadArchive;
};

enum CsopBefizTab { kTabImport = 0, kTabProcessing = 1, kTabArchive = 2 };

// Marks the window busy for a scope (nested scopes keep it busy).
class CsopBefizBusy {
public:
    explicit CsopBefizBusy(CsopBefiz &window) : window_(window), was_(window.busy) { window_.busy = true; }
    ~CsopBefizBusy() { window_.busy = was_; }
    CsopBefizBusy(const CsopBefizBusy &) = delete;
    CsopBefizBusy &operator=(const CsopBefizBusy &) = delete;

private:
    CsopBefiz &window_;
    bool was_;
};

// The refusals while busy: true (and the message shown) when refused.
bool refuseSaveWhileBusy(const CsopBefiz &window);
bool refuseCloseWhileBusy(const CsopBefiz &window);

// Opens the window; `subscriber` > 0 opens it in the subscriber mode.
void CSOPBEFIZNEW(long long subscriber = 0);
// The desk's "Befiz. keresés": the window for the selected row's "Kód".
void ONCLICK_CSOPBEFIZNEW();

// ---- The tabs (the processing tab is built apart)
// "Importálás": the file list, the payment type, the import and the monthly summary.
QWidget *buildImportTab(CsopBefiz &window);
// "Archívum": the deposit search.
QWidget *buildArchiveTab(CsopBefiz &window);
// Fills Grid_FileList with the waiting files; their number.
int FILLFILELISTGRID(CsopBefiz &window);
// Imports every listed file that has a type (after the question).
void ACTION_IMPORTCSV(CsopBefiz &window);
// The monthly summary of the year and month chosen.
void GRIDFILL_CHECKBANKDEPOSITS(CsopBefiz &window);
// The archive search with the filters as they stand.
void GRID_FILLARCHIVDEPOSITS(CsopBefiz &window);

// ---- Importing files (no window needed)

// A waiting file of the file list.
struct WaitingBankFile {
    QString path;      // absolute
    QString name;      // as listed (with " #HIBA (...)" when the first line is faulty)
    QString typeName;  // "" when not recognised
    QString date;
};
// The waiting files in scan order: "Bank\*.stm", "OTP\EXPORT\*.CHQ",
// "Ugiro\*.142", "OTP\EXPORT\*.STM", "OTP\EXPORT\*.FIN",
// "OTP_SimplePay\*.csv" (masks in any letter case).
std::vector<WaitingBankFile> waitingBankFiles();

enum class ImportOutcome { Imported, NothingNew, Refused, Failed, NotRecognised, GoneElsewhere, Busy };

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    int stored = 0, alreadyImported = 0, duplicateRecordIds = 0, empty = 0, repeats = 0;
    QString archiveName;  // without the folder
    QString message;      // the reason when nothing was stored
    // True when the file left its folder (imported, or gone to another workstation).
    bool fileLeft() const { return outcome == ImportOutcome::Imported || outcome == ImportOutcome::NothingNew; }
};

// Imports one file as `typeName` in one transaction under the named lock
// "kelvos-bankfiles" and moves it to its archive folder after the commit.
// `lockWaitSeconds` bounds the wait for the lock.
ImportResult IMPORTCSVTOTABLE(const QString &path, const QString &typeName, int lockWaitSeconds = 10);
// The line "import-deposits" prints for a file (after its name and type).
QString importSummary(const ImportResult &result);

// The archive name of a file imported now: yyyymmdd_hhmmss_<code>_<name>.
QString depositArchiveName(const QString &fileName, const std::string &archiveCode, const QDateTime &when);
// Appends a line to "Bank\log\yyyy_mm_error.log".
void BANKDEPOSITERRORLOG(const std::string &line);

// The tabs' controls: named when made, found by name in the open window.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}
template <typename W>
W *child(const CsopBefiz &w, const char *name)
{
    return w.window ? w.window->findChild<W *>(name) : nullptr;
}

}  // namespace kelvos

#pragma once
// Start-up, the global settings' run-time values, the main window FoAblak
// and the small entries of the main menu.

#include <QDate>
#include <QString>
#include <chrono>
#include <string>

class QMainWindow;
class QObject;

namespace kelvos {

struct MainOptions {
    bool login = true;           // the main window's open event runs LOGIN
    bool measureStartup = false; // print the time to the shown main window and end
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// The program: global settings, run-time conventions, working folders, the
// main window with its menu, the TLS check, then the message loop. Returns
// the exit code when the main window is closed.
int MAIN(const MainOptions &options = {});

// ---- Steps of the start-up, each usable on its own
// Sets the members of G that MAIN computes (CYEARMONTH and the installation settings).
void INITGLOBALS();
// Hungarian language, date form, tool-tip colours, font names, Enter moves the focus.
void RUNTIMECONVENTIONS();
// The event filter behind "Enter moves the focus to the next control" (RUNTIMECONVENTIONS
// installs it on the application; tests may install it on single widgets).
QObject *ENTERMOVESFOCUS();
// The fonts the prints use ("" when all are installed, else the first missing family).
QString MISSINGPRINTFONT();
// Shows "HIBA: ..." when a print font is missing; start-up continues.
void CHECKPRINTFONTS();
// Creates the working folders that do not exist yet; a failure does not stop anything.
void CREATEWORKFOLDERS();
// True when the HTTPS client can speak TLS.
bool HASTLS();

// "2020_6_" for June 2020: year, "_", month without leading zero, "_".
QString CYEARMONTHOF(const QDate &date);
// The program's date form "yyyy.mm.dd" ("" for the empty date) and its reading.
inline constexpr const char *DATEFORMAT = "yyyy.MM.dd";
QString DTOC(const QDate &date);
QDate CTOD(const QString &text);

// ---- The main window
// Builds FoAblak with its strip, pictures and menu. With `loginOnOpen` its
// first showing runs LOGIN (queued, after the window is on screen); closing it
// always runs LOGOUT. The window becomes FOABLAK(); the caller owns it.
QMainWindow *BUILDFOABLAK(bool loginOnOpen);
// The main window of the run (nullptr when there is none).
QMainWindow *FOABLAK();
// Closes the main window (menu "VÉGE").
void KILEP();

// ---- Entries of the main menu
void HELP();
void KESZITETTE();
void KEZBESITESIMODOKSZAMOSSAGA();
void RENDSZERADATOKSUDO(const QString &group = QStringLiteral("1"));
void LEVELSZERZONEK();
void IPCIM();
void SZABADHELY();
void GREENWICHIDO();
void WORKGROUPGEPNEV();

// The manual as a file in the working folder ("Sugo/kezikonyv.html"), written
// from the program's resources when missing or out of date; "" on failure.
QString MANUALFILE();

}  // namespace kelvos

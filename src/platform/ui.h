#pragma once
// Every message box, question, input box, wait window, file dialog and modal
// window of the program goes through here, so that tests can script them.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDialog;

namespace kelvos::ui {

enum class Icon { Info, Warning, Error };

class Backend {
public:
    virtual ~Backend() = default;
    virtual void message(const QString &text, const QString &title, Icon icon) = 0;
    // Yes/no question; true for yes.
    virtual bool question(const QString &text, const QString &title) = 0;
    // Input box; nothing when cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         const QString &value, bool password) = 0;
    virtual void waitOn(const QString &text) = 0;
    virtual void waitOff() = 0;
    // A pause the program makes (retry waits); the wait window shows `text` meanwhile.
    virtual void pause(const QString &text, int ms) = 0;
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    // Runs a modal window and returns its result code.
    virtual int exec(QDialog &dialog) = 0;
    // Shows or hides a named picture of the main window (image_alert, image_db_error).
    virtual void indicator(const QString &name, bool visible) = 0;
};

Backend &backend();
// Installs a backend (the scripted one in tests, the console one in kelvos-admin).
void setBackend(std::unique_ptr<Backend> b);
std::unique_ptr<Backend> makeWidgetBackend();
// The console interface of the headless commands: messages and questions go
// to standard error ("question -> igen/nem"). `answer` decides the questions
// (none: every question is answered no); with `showWaits` the wait messages
// and pauses are printed too ("... text").
using ConsoleAnswer = std::function<bool(const QString &text, const QString &title)>;
std::unique_ptr<Backend> makeConsoleBackend(ConsoleAnswer answer = {}, bool showWaits = false);

// Short forms used throughout the program.
void MSGBOX(const QString &text, const QString &title = QString(), Icon icon = Icon::Info);
bool QUESTION(const QString &text, const QString &title = QString());
std::optional<QString> INPUTBOX(const QString &prompt, const QString &title = QString(),
                                const QString &value = QString(), bool password = false);
void WAITON(const QString &text);
void WAITOFF();
void PAUSE(const QString &text, int ms);
int EXEC(QDialog &dialog);
void INDICATOR(const QString &name, bool visible);

}  // namespace kelvos::ui

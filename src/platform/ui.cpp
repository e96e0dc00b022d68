/*
 * The program's single point of user interaction. A process-wide backend, held by current() and
 * created on first use by backend(), receives every message, question, input box, wait window,
 * file dialog, modal run and indicator call made through the upper-case short forms. When a
 * QApplication is running, the default is WidgetBackend, which shows Qt dialogs over the active
 * window and reuses one wait window. Otherwise it is ConsoleBackend, which writes to standard
 * error and answers the way a cancelling or declining user would. setBackend can swap the backend
 * at any time, and later calls go to the new one.
 */
#include "platform/ui.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace kelvos::ui {

namespace {

QWidget *activeParent()
{
    // Dialogs are parented to the window that has focus; when none has, this is null and they open
    // as top-level windows.
    return QApplication::activeWindow();
}

class WidgetBackend final : public Backend {
public:
    void message(const QString &text, const QString &title, Icon icon) override
    {
        QMessageBox box(activeParent());
        box.setIcon(icon == Icon::Error ? QMessageBox::Critical
                    : icon == Icon::Warning ? QMessageBox::Warning
                                            : QMessageBox::Information);
        // An empty title gets a default one, so this box never shows a blank caption.
        box.setWindowTitle(title.isEmpty() ? QStringLiteral("Üzenet") : title);
        box.setText(text);
        box.exec();
    }

    bool question(const QString &text, const QString &title) override
    {
        // No is the default button, so Enter alone declines.
        return QMessageBox::question(activeParent(), title.isEmpty() ? QStringLiteral("Kérdés") : title, text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    }

    std::optional<QString> input(const QString &prompt, const QString &title, const QString &value,
                                 bool password) override
    {
        bool ok = false;
        QString s = QInputDialog::getText(activeParent(), title, prompt,
                                          password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
        // ok is false when the user cancels, and that becomes nothing rather than an empty text.
        if (!ok)
            return std::nullopt;
        return s;
    }

    // QPointer's data() is null once the window has been destroyed elsewhere, so only a live
    // window is deleted.
    ~WidgetBackend() override
    {
        // At the end of the run the application may be gone before the backend.
        if (QCoreApplication::instance())
            delete wait_.data();
    }

    void waitOn(const QString &text) override
    {
        // The window is built on first use and reused for every later wait; if it has been
        // deleted, the QPointer is null and a new one is made.
        if (!wait_)
            wait_ = makeWaitWindow();
        // findChild depends on the object name "WaitText" that makeWaitWindow gives the label.
        wait_->findChild<QLabel *>("WaitText")->setText(text);
        wait_->adjustSize();
        // Centring is skipped when no window is active or when the wait window itself has become
        // the active one.
        if (QWidget *over = activeParent(); over && over != wait_.data())
            wait_->move(over->frameGeometry().center() - wait_->rect().center());
        wait_->show();
        wait_->raise();
        // One pass of the event loop lets the window appear before the caller continues with
        // blocking work.
        QApplication::processEvents();
    }

    void waitOff() override
    {
        if (wait_)
            wait_->hide();
    }

    void pause(const QString &text, int ms) override
    {
        waitOn(text);
        // The sleep blocks the calling thread and no events are processed meanwhile, so the window
        // shows only what it painted in waitOn.
        QThread::msleep(ulong(ms));
        waitOff();
    }

    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(activeParent(), caption, dir, filter);
    }

    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(activeParent(), caption, dir, filter);
    }

    int exec(QDialog &dialog) override { return dialog.exec(); }

    void indicator(const QString &name, bool visible) override
    {
        // Only the first top-level window that has a child of that name is changed; if none has,
        // nothing happens.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *w = top->findChild<QWidget *>(name)) {
                w->setVisible(visible);
                return;
            }
        }
    }

private:
    // The wait window is a top-level window of its own: the windows it shows
    // over come and go, and a child of one of them would go with it.
    static QDialog *makeWaitWindow()
    {
        auto *wait = new QDialog(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
        wait->setObjectName("WaitWindow");
        auto *layout = new QVBoxLayout(wait);
        auto *label = new QLabel(wait);
        label->setObjectName("WaitText");
        label->setMinimumWidth(360);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        return wait;
    }

    QPointer<QDialog> wait_;
};

// For kelvos-admin: messages go to standard error, questions are answered no.
class ConsoleBackend final : public Backend {
public:
    ConsoleBackend(ConsoleAnswer answer, bool showWaits) : answer_(std::move(answer)), showWaits_(showWaits) {}
    void message(const QString &text, const QString &title, Icon) override
    {
        std::fprintf(stderr, "%s%s\n", title.isEmpty() ? "" : qPrintable(title + ": "), qPrintable(text));
    }
    bool question(const QString &text, const QString &title) override
    {
        const bool yes = answer_ && answer_(text, title);
        std::fprintf(stderr, "%s -> %s\n", qPrintable(text), yes ? "igen" : "nem");
        return yes;
    }
    // Every input box behaves as if it had been cancelled.
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    void waitOn(const QString &text) override { showWait(text); }
    void waitOff() override {}
    // The text is printed only when showWaits is set, and nothing marks the end of the pause.
    void pause(const QString &text, int ms) override
    {
        showWait(text);
        QThread::msleep(ulong(ms));
    }
    // File dialogs return an empty name, as a cancelled Qt file dialog does.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    // The window is never shown; 0 equals QDialog::Rejected.
    int exec(QDialog &) override { return 0; }
    void indicator(const QString &, bool) override {}

private:
    void showWait(const QString &text)
    {
        if (showWaits_)
            std::fprintf(stderr, "... %s\n", qPrintable(text));
    }
    ConsoleAnswer answer_;
    bool showWaits_;
};

std::unique_ptr<Backend> &current()
{
    // A function-local static, so the slot exists on first use whatever the order of
    // initialisation. It is destroyed at program exit, possibly after the application object is
    // gone.
    static std::unique_ptr<Backend> b;
    return b;
}

}  // namespace

std::unique_ptr<Backend> makeWidgetBackend()
{
    return std::make_unique<WidgetBackend>();
}

std::unique_ptr<Backend> makeConsoleBackend(ConsoleAnswer answer, bool showWaits)
{
    return std::make_unique<ConsoleBackend>(std::move(answer), showWaits);
}

Backend &backend()
{
    auto &b = current();
    // The default is chosen at first use. qobject_cast is non-null only for a QApplication, so a
    // run with just a QCoreApplication, or with no application, gets the console backend, which
    // answers every question no.
    if (!b)
        b = qobject_cast<QApplication *>(QCoreApplication::instance()) ? makeWidgetBackend() : makeConsoleBackend();
    return *b;
}

void setBackend(std::unique_ptr<Backend> b)
{
    // The previous backend is destroyed here. Installing null makes the next backend() call build
    // a default again.
    current() = std::move(b);
}

// Each short form resolves backend() at call time, so a backend installed later applies to every
// call that follows.
void MSGBOX(const QString &text, const QString &title, Icon icon) { backend().message(text, title, icon); }
bool QUESTION(const QString &text, const QString &title) { return backend().question(text, title); }
std::optional<QString> INPUTBOX(const QString &prompt, const QString &title, const QString &value, bool password)
{
    return backend().input(prompt, title, value, password);
}
void WAITON(const QString &text) { backend().waitOn(text); }
void WAITOFF() { backend().waitOff(); }
void PAUSE(const QString &text, int ms) { backend().pause(text, ms); }
int EXEC(QDialog &dialog) { return backend().exec(dialog); }
void INDICATOR(const QString &name, bool visible) { backend().indicator(name, visible); }

}  // namespace kelvos::ui

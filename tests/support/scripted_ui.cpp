/*
 * Implements the scripted backend: every call appends a tagged entry to log, and each call that
 * needs a user's answer takes the front of its own queue, so answers are used in the order the
 * test pushed them. An empty queue records a test failure and returns a neutral value (false,
 * nullopt, an empty name or 0), so the code under test can carry on.
 */
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace kelvos::test {

void ScriptedUi::message(const QString &text, const QString &title, ui::Icon)
{
    log << "msg:" + title + ":" + text;
    messages << text;
}

bool ScriptedUi::question(const QString &text, const QString &)
{
    log << "ask:" + text;
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedUi::input(const QString &prompt, const QString &, const QString &, bool)
{
    log << "input:" + prompt;
    if (inputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return std::nullopt;
    }
    // A queued nullopt stands for the user pressing Cancel; it is consumed like any other answer.
    const bool cancelled = !inputs.front().has_value();
    const QString value = inputs.front().value_or(QString());
    inputs.pop_front();
    if (cancelled)
        return std::nullopt;
    return value;
}

void ScriptedUi::waitOn(const QString &text)
{
    log << "wait:" + text;
    // Without waitWindows, the wait window exists only as this log entry.
    if (waitWindows)
        waitWindows->waitOn(text);
}

void ScriptedUi::waitOff()
{
    if (waitWindows)
        waitWindows->waitOff();
}

void ScriptedUi::pause(const QString &text, int ms)
{
    log << QString("pause:%1:%2").arg(text).arg(ms);
    // No time passes; the requested milliseconds are only summed, so a test can check how long the
    // program would have waited.
    pausedMs += ms;
}

QString ScriptedUi::openFileName(const QString &caption, const QString &, const QString &)
{
    log << "open:" + caption;
    if (files.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << caption.toStdString();
        return {};
    }
    QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedUi::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // Save dialogs draw from the same files queue and are logged as "open:".
    return openFileName(caption, dir, filter);
}

int ScriptedUi::exec(QDialog &dialog)
{
    log << "exec:" + dialog.objectName();
    if (modals.empty()) {
        ADD_FAILURE() << "unexpected modal window: " << dialog.objectName().toStdString();
        return 0;
    }
    auto handler = std::move(modals.front());
    modals.pop_front();
    // In shown mode the dialog is made visible and active, and pending events run before the
    // handler, so it meets the window as a user would.
    if (!showsModals)
        return handler(dialog);
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();
    const int result = handler(dialog);
    dialog.hide();
    return result;
}

void ScriptedUi::indicator(const QString &name, bool visible)
{
    log << (visible ? "show:" : "hide:") + name;
    indicators[name] = visible;
}

// Assigning a fresh object empties the log and every queue, resets showsModals and drops
// waitWindows.
void ScriptedUi::clear()
{
    *this = ScriptedUi();
}

}  // namespace kelvos::test

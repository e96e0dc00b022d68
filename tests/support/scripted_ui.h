#pragma once
// The user interface of the tests: every message is recorded, questions,
// input boxes and modal windows are answered from queues, pauses do not wait.
// A dialog that no answer was queued for fails the running test.

#include "platform/ui.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace kelvos::test {

class ScriptedUi final : public ui::Backend {
public:
    // What happened, in order: "msg:<title>:<text>", "ask:<text>", "input:<prompt>",
    // "wait:<text>", "pause:<text>:<ms>", "exec:<objectName>", "show:<name>", "hide:<name>".
    QStringList log;
    QStringList messages;  // texts of message boxes
    std::map<QString, bool> indicators;
    int pausedMs = 0;

    std::deque<bool> answers;                        // questions
    std::deque<std::optional<QString>> inputs;       // input boxes
    std::deque<std::function<int(QDialog &)>> modals;  // modal windows
    std::deque<QString> files;                       // file dialogs

    // A walk through the program as a user sees it: modal windows are shown
    // (and active) while their answer runs, and the wait window is the real one.
    bool showsModals = false;
    std::unique_ptr<ui::Backend> waitWindows;

    void message(const QString &text, const QString &title, ui::Icon icon) override;
    bool question(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &value,
                                 bool password) override;
    void waitOn(const QString &text) override;
    void waitOff() override;
    void pause(const QString &text, int ms) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    int exec(QDialog &dialog) override;
    void indicator(const QString &name, bool visible) override;

    void clear();
};

// The scripted backend installed for the running test (reset before each test).
ScriptedUi &scripted();

}  // namespace kelvos::test

/*
 * While G.LGLOBALNAVONLINELOCK is set, windows given a CloseGuard swallow their close events, and
 * NAVREPORTREFUSESCLOSING warns the user each time a close is refused.
 */
#include "shell/navreportlock.h"

#include "data/globals.h"
#include "platform/ui.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace kelvos {

namespace {

class CloseGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true stops the close from reaching the window.
        if (event->type() == QEvent::Close && NAVREPORTREFUSESCLOSING()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool NAVREPORTREFUSESCLOSING()
{
    if (!G.LGLOBALNAVONLINELOCK)
        return false;
    ui::MSGBOX(QStringLiteral("Ameddig a NAV adatszolgáltatás be nem fejeződik, addig nem lehet kilépni!"), QString(),
               ui::Icon::Warning);
    return true;
}

void keepOpenDuringNavReport(QWidget *window)
{
    // The guard is the window's child, so it is deleted with the window.
    window->installEventFilter(new CloseGuard(window));
}

}  // namespace kelvos

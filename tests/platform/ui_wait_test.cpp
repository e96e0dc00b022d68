// The wait window of the real widget backend outlives the windows it is shown over.
#include "platform/ui.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

using namespace kelvos;

namespace {

std::unique_ptr<QDialog> activeWindow(const char *name)
{
    auto w = std::make_unique<QDialog>();
    w->setObjectName(name);
    w->resize(400, 300);
    w->show();
    w->activateWindow();
    QApplication::processEvents();
    return w;
}

QWidget *shownWaitWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == "WaitWindow" && top->isVisible())
            return top;
    return nullptr;
}

}  // namespace

TEST(WaitWindow, SurvivesTheWindowItWasShownOver)
{
    const std::unique_ptr<ui::Backend> widgets = ui::makeWidgetBackend();

    // The status browser re-checks a row, then is closed.
    std::unique_ptr<QDialog> browser = activeWindow("CheckInvoicesFromNav");
    ASSERT_EQ(QApplication::activeWindow(), browser.get());
    widgets->waitOn(QStringLiteral("NAV-nak felküldött számla/számlák lekérdezése..."));
    widgets->waitOff();
    browser.reset();

    // Reopened, the next re-check shows the wait window again.
    std::unique_ptr<QDialog> again = activeWindow("CheckInvoicesFromNav");
    widgets->waitOn(QStringLiteral("QueryTransactionStatusRequestV3(T1)"));
    QWidget *wait = shownWaitWindow();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->findChild<QLabel *>()->text(), "QueryTransactionStatusRequestV3(T1)");
    widgets->waitOff();
    EXPECT_EQ(shownWaitWindow(), nullptr);
    again.reset();
    widgets->pause(QStringLiteral("újra"), 1);  // with no window at all
}

// Test runner: an offscreen application, the scripted user interface and a
// private working folder for each test process.
#include "data/globals.h"
#include "shell/start.h"
#include "platform/paths.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kelvos::test {

namespace {
ScriptedUi *g_ui = nullptr;

// Each test starts with a clean interface and settings, and leaves no answer unused.
class UiReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_ui->clear();
        G = Globals();
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        EXPECT_TRUE(g_ui->answers.empty() && g_ui->inputs.empty() && g_ui->modals.empty() && g_ui->files.empty())
            << "queued answers left unused";
    }
};
}  // namespace

ScriptedUi &scripted()
{
    return *g_ui;
}

}  // namespace kelvos::test

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvos::RUNTIMECONVENTIONS();  // tests see the program's language and keyboard rules
    QTemporaryDir home;
    kelvos::setHomeDir(home.path());
    auto ui = std::make_unique<kelvos::test::ScriptedUi>();
    kelvos::test::g_ui = ui.get();
    kelvos::ui::setBackend(std::move(ui));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new kelvos::test::UiReset);
    return RUN_ALL_TESTS();
}

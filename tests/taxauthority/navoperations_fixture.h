/*
 * Prepares each Online Invoice operation test with a fresh database, a private working folder and
 * a simulated authority service on a loopback address. TZ is set to Europe/Budapest for the test,
 * and TearDown restores or unsets it. SetUp loads the client's service settings with
 * SETSERVICESETTINGS and only then overwrites the endpoint with the service's address, so these
 * two steps must stay in that order. The helpers read an invoice header row, a current-month log
 * file, and the scripted UI's pause lines, and start a CREATE upload.
 */
#pragma once
// The fixture of the Online Invoice operation tests: a fresh database, a
// private working folder and the in-process stand-in, under the Hungarian
// time zone, with the client's test settings pointing at the stand-in.

#include "data/globals.h"
#include "shell/rendszer.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"
#include "tests/taxauthority/nav_fixture.h"
#include "tools/sim/sim.h"

#include <QFile>

#include <cstdlib>
#include <ctime>

namespace kelvos::test {

struct NavOperations : ::testing::Test {
    test::FreshDatabase db;
    test::PrivateHome home;
    sim::Sim site;
    std::string savedTz;
    // hadTz tells TearDown whether to restore the saved value or unset TZ altogether.
    bool hadTz = false;

    void SetUp() override
    {
        if (const char *tz = std::getenv("TZ")) {
            hadTz = true;
            savedTz = tz;
        }
        setenv("TZ", "Europe/Budapest", 1);
        tzset();
        // Without a running service every request would fail, so the test stops here.
        ASSERT_TRUE(site.start());
        G.LDEV = true;
        G.AUSER.login = "teszt";
        SETSERVICESETTINGS();
        G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl());
        // Retries are capped at three, so tests that refuse tokens or uploads see exactly three
        // attempts. TearDown resets the bounds to their default.
        navRetryBounds() = {3, 3};
    }
    void TearDown() override
    {
        navRetryBounds() = {};
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    sim::NavService &nav() { return site.nav(); }

    // The invoice number goes in through sqlQuote, and the first row of the result is returned.
    Row header(const std::string &number)
    {
        Result r = SQL("SELECT * FROM invoiceheaders WHERE bizszam=" + sqlQuote(number));
        return r.GETROW(1);
    }
    QString logText(const QString &kind)
    {
        // An empty kind reads the plain log; "WARNING_" and "ERROR_" read the others, all for user
        // "teszt" and the current month.
        QFile f(QDir(navMonthFolder()).filePath("LOG/" + navLogFileName(kind, "teszt", QDate::currentDate())));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    int pauses(const QString &containing)
    {
        // Counts the scripted UI's pause lines that contain the given text, the way the tests
        // count waits and countdown steps.
        return test::scripted().log.filter("pause:").filter(containing).size();
    }
    void upload(const std::string &number)
    {
        NAVRESTAPIV3("ManageInvoiceRequest", QString::fromStdString(number), "CREATE");
    }
};


}  // namespace kelvos::test

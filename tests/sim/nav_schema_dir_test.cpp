// The folder of the tax authority's published schemas: a setting with an
// environment override and a default beside the checkout.
#include "tools/sim/nav.h"
#include "tools/sim/nav_schema_dir.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace kelvos;

namespace {

// Sets or clears the override for the test, restoring it afterwards.
struct SchemaDirVariable {
    // Holds the variable's value from before the test, or nothing when it was unset, so the
    // destructor knows whether to restore it or clear it.
    std::optional<std::string> saved;
    explicit SchemaDirVariable(const char *value)
    {
        // Copies the old value into a std::string before changing anything, because the setenv or
        // unsetenv below may invalidate the pointer that getenv returned.
        if (const char *old = std::getenv(sim::kNavSchemaDirVariable))
            saved = old;
        // A null value means the case wants the variable absent, which is a different case from
        // set but empty.
        if (value)
            setenv(sim::kNavSchemaDirVariable, value, 1);
        else
            unsetenv(sim::kNavSchemaDirVariable);
    }
    ~SchemaDirVariable()
    {
        if (saved)
            setenv(sim::kNavSchemaDirVariable, saved->c_str(), 1);
        else
            unsetenv(sim::kNavSchemaDirVariable);
    }
};

}  // namespace

// Each row checks one step of the lookup order. In the third row a relative ini value is joined to
// base: "referencia/nav" becomes "/opt/kelvos/src/referencia/nav". In the first row the default is
// built from the parent of base.
TEST(NavSchemaDir, EnvironmentThenKelvosIniThenBesideTheCheckout)
{
    QTemporaryDir home;
    const std::string ini = (home.path() + "/kelvos.ini").toStdString();
    const std::string base = "/opt/kelvos/src";
    struct Case {
        const char *variable, *iniValue, *expected;
    } cases[] = {
        {nullptr, nullptr, "/opt/kelvos/shared/reference/navonline"},
        {nullptr, "/srv/nav/xsd", "/srv/nav/xsd"},
        {nullptr, "referencia/nav", "/opt/kelvos/src/referencia/nav"},
        {"/tmp/sajat/xsd", "/srv/nav/xsd", "/tmp/sajat/xsd"},
        {"", "/srv/nav/xsd", "/srv/nav/xsd"},  // an empty variable does not override
    };
    for (const Case &c : cases) {
        // Deleting the file first stops one case's ini value from leaking into the next, so a row
        // without iniValue sees no file at all.
        QFile::remove(QString::fromStdString(ini));
        if (c.iniValue) {
            // The QSettings object lives only inside this block, so it is destroyed and writes the
            // value to disk before navSchemaDir reads the file.
            QSettings settings(QString::fromStdString(ini), QSettings::IniFormat);
            settings.setValue(sim::kNavSchemaDirSetting, c.iniValue);
        }
        // Declared inside the loop, so the variable is restored at the end of each row.
        SchemaDirVariable variable(c.variable);
        EXPECT_EQ(sim::navSchemaDir(ini, base), c.expected) << (c.iniValue ? c.iniValue : "no ini value");
    }
}

TEST(NavSchemaDir, MissingFolderIsOneLineNamingTheSetting)
{
    QTemporaryDir empty;
    sim::NavConfig config;
    config.schemaDir = (empty.path() + "/nincs").toStdString();
    // Capture has to begin before the service is constructed, because the constructor is what
    // reports the missing folder.
    testing::internal::CaptureStderr();
    sim::NavService service(config);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(service.schemaChecking());
    // Exactly one newline means the whole report is a single line; the checks below require it to
    // name the path, the environment variable and the ini setting.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(config.schemaDir), std::string::npos) << said;
    EXPECT_NE(said.find("KELVOS_NAV_SCHEMA_DIR"), std::string::npos) << said;
    EXPECT_NE(said.find("nav/schema_dir in kelvos.ini"), std::string::npos) << said;
}

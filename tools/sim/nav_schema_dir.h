#pragma once
// Where the tax authority's published XML schemas are found. They are not part
// of the repository: the folder is a setting, read the same way by the
// Online Invoice stand-in and by the tests.

#include <string>

namespace kelvos::sim {

// The environment variable that overrides the setting.
inline constexpr const char *kNavSchemaDirVariable = "KELVOS_NAV_SCHEMA_DIR";
// The key in kelvos.ini ("schema_dir" of the [nav] section).
inline constexpr const char *kNavSchemaDirSetting = "nav/schema_dir";
// The default: the shared reference folder beside the checkout.
inline constexpr const char *kNavSchemaDirDefault = "../shared/reference/navonline";

// The schema folder: $KELVOS_NAV_SCHEMA_DIR, else "schema_dir" of the [nav]
// section of `iniFile`, else the default. A relative folder is taken from
// `baseDir`.
std::string navSchemaDir(const std::string &iniFile, const std::string &baseDir);
// The same with kelvos.ini of the working folder ($KELVOS_HOME, else the current
// folder), relative folders taken from the source checkout this was built from.
std::string navSchemaDir();

// True when the folder holds the schemas of the API.
bool navSchemasPresent(const std::string &dir);

// One line that says the schemas are missing and names the setting.
std::string navSchemaMissingMessage(const std::string &dir);

}  // namespace kelvos::sim

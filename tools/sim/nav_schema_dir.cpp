/*
 * Finds the schema folder by precedence: the environment variable, then the ini setting, then a
 * built-in default, and resolves a relative result against a base folder. The ini lookup reads one
 * key from one section, and the no-argument form takes kelvos.ini from KELVOS_HOME or the current
 * folder. The remaining functions let callers test the folder and report when it is missing.
 */
#include "nav_schema_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kelvos::sim {

namespace {

std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    // A line made only of whitespace trims to an empty string.
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The value of `key` in `[section]` of an ini file ("" when missing). Values
// written by QSettings may be quoted; the quotes are dropped.
std::string iniValue(const std::string &file, const std::string &section, const std::string &key)
{
    // An unreadable file yields no lines and so returns "". Lines before any section header belong
    // to the section "", and the first matching key wins.
    std::ifstream in(file);
    std::string line, current;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        if (current != section || eq == std::string::npos || trimmed(line.substr(0, eq)) != key)
            continue;
        std::string value = trimmed(line.substr(eq + 1));
        if (value.size() > 1 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

}  // namespace

std::string navSchemaDir(const std::string &iniFile, const std::string &baseDir)
{
    namespace fs = std::filesystem;
    std::string dir;
    // A variable holding only whitespace counts as unset.
    if (const char *env = std::getenv(kNavSchemaDirVariable))
        dir = trimmed(env);
    if (dir.empty()) {
        const std::string key = kNavSchemaDirSetting;
        // The setting is split at its slash into the section and the key: nav and schema_dir.
        const auto slash = key.find('/');
        dir = iniValue(iniFile, key.substr(0, slash), key.substr(slash + 1));
    }
    if (dir.empty())
        dir = kNavSchemaDirDefault;
    fs::path path(dir);
    // With baseDir /src/kelvos, the default resolves and normalises to
    // /src/shared/reference/navonline, written with forward slashes on every platform.
    if (path.is_relative() && !baseDir.empty())
        path = fs::path(baseDir) / path;
    return path.lexically_normal().generic_string();
}

std::string navSchemaDir()
{
    const char *home = std::getenv("KELVOS_HOME");
    // An empty KELVOS_HOME is treated like an unset one.
    const std::filesystem::path folder = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return navSchemaDir((folder / "kelvos.ini").string(), KELVOS_SOURCE_DIR);
}

bool navSchemasPresent(const std::string &dir)
{
    std::error_code ec;
    // Only invoiceApi.xsd is checked, and a filesystem error counts as absent.
    return std::filesystem::exists(std::filesystem::path(dir) / "invoiceApi.xsd", ec);
}

std::string navSchemaMissingMessage(const std::string &dir)
{
    return "Online Invoice schemas not found in " + dir + " (set " + kNavSchemaDirVariable + " or "
           + kNavSchemaDirSetting + " in kelvos.ini)";
}

}  // namespace kelvos::sim

#pragma once
// The per-user log files in "LOG" ("LOG-TESZT" in the test environment).

#include <string_view>

namespace kelvos {

// Appends one entry to login name + "_" + suffix ("_sql.log" without a suffix).
// Mode "NoTime" writes the text unchanged; otherwise blank text becomes one
// blank, "-", "=" or "#" become a rule of 132 such characters, and any other
// text gets the date and time in front. Never fails the caller.
void SQLLOG(std::string_view text, std::string_view suffix = {}, std::string_view mode = {});

// The program's error log "kelvos_error.log".
void ERRORLOG(std::string_view text, std::string_view mode = {});

// The two lines written for an unexpected error of a step.
void LOGSTEPERROR(std::string_view label, std::string_view errorText, std::string_view description,
                  std::string_view suffix);

}  // namespace kelvos

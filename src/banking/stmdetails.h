#pragma once
// The record detail window "Win_StmDetails": one payment record field by
// field, under the layout of its source; a double click copies a value.

#include <QString>

class QWidget;

namespace kelvos {

// Opens the modal window for `record` (as stored: UTF-8) of source `bankId`.
void WIN_STMDETAILS(int bankId, const QString &record, QWidget *parent = nullptr);

}  // namespace kelvos

#pragma once
// kelvos-admin invoice: the single invoice without its window, through the
// window's own functions (opening checks, line edits, save and report).

#include <QStringList>

class QCommandLineParser;

namespace kelvos {

// Registers the options of the command (--as, the acting user, is registered with the crediting commands).
void addInvoiceOptions(QCommandLineParser &parser);

// kelvos-admin invoice SUB_ID [--lines] [--nav-checked] [--payment TEXT]
//   [--issue D] [--fulfilment D] [--due D] [--remark TEXT]
//   [--add PRODUCT@LOCATION]... [--drop N]... [--set N=QUANTITY:PRICE]...
//   [--confirm-fulfilment] [--as LOGIN]
// on the open main connection with the tax authority settings loaded.
// Exit codes: 0 saved and its report accepted; 1 refused, nothing written;
// 2 bad arguments; 3 saved but its report failed; 4 the write failed and
// was rolled back.
int invoiceParancs(const QStringList &args, const QCommandLineParser &parser);

}  // namespace kelvos

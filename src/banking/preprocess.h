#pragma once
// Identification of the deposits when the processing grid is loaded: each
// function reads one grid row (the ten columns) and writes back all of them,
// so it runs the same with or without the window.

#include <QDate>
#include <string>

namespace kelvos {

// The ten columns of a processing grid row, as texts.
struct DepositGridRow {
    std::string id;          // "#": the deposit's id
    std::string subscriber;  // "ID": subscriber id, "-" none, "????" not identified, "----" not a subscriber
    std::string text;        // "Ügyfél": name and address, or a marker text
    std::string amount;      // "Összeg"
    std::string date;        // "Dátum"
    std::string status;      // "Státusz"
    std::string bankId;      // "B#"
    std::string bank;        // "Bank"
    std::string created;     // "Importálva"
    std::string record;      // "CSV Rekord...": the record line as stored (UTF-8)
};

// Statement records (sources 2, 3, 4, 5, 12).
void BANKPREPROCESS_BOROTATKSZ(DepositGridRow &row);
// Direct-debit answers (11, 13); an answer without a bank's reply ("NO")
// takes `processingDay`, the day of the window's date picker.
void BANKPREPROCESS_UGIROBOLY(DepositGridRow &row, const QDate &processingDay);
// Yellow postal cheques (14).
void BANKPREPROCESS_SARGACSEKK(DepositGridRow &row);
// Card payments (15).
void BANKPREPROCESS_SIMPLEPAY(DepositGridRow &row);

// The function of the row's source; rows of other sources stay as they are.
void identifyDeposit(DepositGridRow &row, const QDate &processingDay);

// A row as the grid shows it from a bank_deposits row (id, sub_id, amount,
// deposit_date, status, bank_id, bank, created, csvrecord).
DepositGridRow depositGridRow(long long id, long long subId, double amount, const std::string &depositDate,
                              const std::string &status, int bankId, const std::string &bank,
                              const std::string &created, const std::string &record);

}  // namespace kelvos

#pragma once
// The result of one statement: every row fetched into memory, read by row
// number from 1 and by column number (from 1) or name.

#include "data/value.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvos {

struct Column {
    std::string name;
    char kind = 'U';  // N number, C character and DATETIME, D date, M text/blob, U other
    int width = 0;    // display width in characters
};

struct ResultData {
    std::vector<Column> cols;
    std::vector<std::vector<Value>> rows;
};

class Row {
public:
    Row() = default;
    // Row `index` (0-based) of the data; an index outside the rows gives empty values.
    Row(std::shared_ptr<const ResultData> data, long index) : data_(std::move(data)), index_(index) {}

    // By position from 1, or by name (as the statement spells it, letter case ignored).
    // An unknown column gives nil.
    Value FIELDGET(int column) const;
    Value FIELDGET(std::string_view name) const;
    Value FIELDGET(const char *name) const { return FIELDGET(std::string_view(name)); }
    // Trimmed text of a column (most callers want this).
    std::string text(std::string_view name) const { return FIELDGET(name).trimmed(); }
    double num(std::string_view name) const { return FIELDGET(name).num(); }
    std::vector<Value> AROW() const;

private:
    Value emptyOf(int index) const;
    bool inside() const { return data_ && index_ >= 0 && index_ < long(data_->rows.size()); }
    std::shared_ptr<const ResultData> data_;
    long index_ = -1;
};

class Result {
public:
    Result() = default;
    // An empty result in the error state.
    static Result failure(std::string error);

    long LASTREC() const { return data_ ? long(data_->rows.size()) : 0; }
    // Row n from 1; outside 1..LASTREC a row of empty values. Becomes the current row.
    Row GETROW(long n);
    int FCOUNT() const { return data_ ? int(data_->cols.size()) : 0; }
    std::string FIELDNAME(int i) const;
    char FIELDTYPE(int i) const;
    int FIELDLEN(int i) const;
    // Values of the current row.
    std::vector<Value> AROW() const;
    void GOTOP() { current_ = 1; }
    bool NETERR() const { return neterr_; }
    // The server's error text; reading it clears the error flag.
    std::string ERROR();
    // The error text without clearing anything.
    const std::string &errorText() const { return error_; }
    void DESTROY();

    // Id made by an INSERT (0 when the statement made none or failed).
    unsigned long long insertId() const { return insertId_; }
    unsigned long long affectedRows() const { return affected_; }
    // Server error number (0 = success; 2000..2999 client-side errors).
    unsigned errorNumber() const { return errno_; }

    // Building a result (the connection does this).
    static Result make(std::vector<Column> cols, std::vector<std::vector<Value>> rows,
                       unsigned long long affected, unsigned long long insertId);
    static Result failure(std::string error, unsigned errnum);

private:
    std::shared_ptr<ResultData> data_;
    long current_ = 1;
    bool neterr_ = false;
    std::string error_;
    unsigned errno_ = 0;
    unsigned long long insertId_ = 0;
    unsigned long long affected_ = 0;
};

}  // namespace kelvos

/*
 * Lets a Result and every Row taken from it share one ResultData through shared_ptr. Result keeps
 * the current row number, the error flag and text, and the insert and affected counts. A Row reads
 * one row of that shared data by 1-based column number or by name.
 */
#include "data/result.h"

#include <cctype>

namespace kelvos {

namespace {
// Compares names by ASCII case through tolower on unsigned char, and only names of equal length
// can match.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

Value Row::emptyOf(int index) const
{
    // The index here is 0-based and is already range-checked by the caller. An N column gives 0.0,
    // a D column a null date, and any other kind an empty string.
    switch (data_->cols[size_t(index)].kind) {
    case 'N': return Value(0.0);
    case 'D': return Value(QDate());
    default: return Value(std::string());
    }
}

Value Row::FIELDGET(int column) const
{
    // A bad column number gives nil. A valid column on a row outside the data gives its kind's
    // empty value instead.
    if (!data_ || column < 1 || column > int(data_->cols.size()))
        return Value();
    if (!inside())
        return emptyOf(column - 1);
    return data_->rows[size_t(index_)][size_t(column - 1)];
}

Value Row::FIELDGET(std::string_view name) const
{
    if (!data_)
        return Value();
    // With duplicate column names, the first match wins.
    for (size_t i = 0; i < data_->cols.size(); ++i)
        if (sameName(data_->cols[i].name, name))
            return FIELDGET(int(i) + 1);
    return Value();
}

std::vector<Value> Row::AROW() const
{
    std::vector<Value> out;
    for (int i = 1; data_ && i <= int(data_->cols.size()); ++i)
        out.push_back(FIELDGET(i));
    return out;
}

Result Result::make(std::vector<Column> cols, std::vector<std::vector<Value>> rows, unsigned long long affected,
                    unsigned long long insertId)
{
    Result r;
    r.data_ = std::make_shared<ResultData>();
    r.data_->cols = std::move(cols);
    r.data_->rows = std::move(rows);
    r.affected_ = affected;
    r.insertId_ = insertId;
    return r;
}

Result Result::failure(std::string error)
{
    return failure(std::move(error), 2000);
}

Result Result::failure(std::string error, unsigned errnum)
{
    Result r;
    r.neterr_ = true;
    r.error_ = std::move(error);
    r.errno_ = errnum;
    return r;
}

Row Result::GETROW(long n)
{
    if (!data_)
        return Row();
    // The current row is set even when n is outside 1..LASTREC. GETROW(1) reads index 0.
    current_ = n;
    return Row(data_, n - 1);
}

std::string Result::FIELDNAME(int i) const
{
    return (data_ && i >= 1 && i <= FCOUNT()) ? data_->cols[size_t(i - 1)].name : std::string();
}

char Result::FIELDTYPE(int i) const
{
    return (data_ && i >= 1 && i <= FCOUNT()) ? data_->cols[size_t(i - 1)].kind : 'U';
}

int Result::FIELDLEN(int i) const
{
    return (data_ && i >= 1 && i <= FCOUNT()) ? data_->cols[size_t(i - 1)].width : 0;
}

std::vector<Value> Result::AROW() const
{
    // AROW reads the row set by GETROW or GOTOP.
    return data_ ? Row(data_, current_ - 1).AROW() : std::vector<Value>();
}

std::string Result::ERROR()
{
    // Reading clears only the flag. The text stays available through errorText.
    neterr_ = false;
    return error_;
}

void Result::DESTROY()
{
    // Rows taken earlier hold their own shared_ptr and can still be read. The error state is left
    // unchanged.
    data_.reset();
    current_ = 1;
}

}  // namespace kelvos

#pragma once
// A value as a statement result or a described function hands it back:
// number, date, text, logical or nil.

#include <QDate>
#include <string>
#include <string_view>

namespace kelvos {

class Value {
public:
    enum class Kind { Nil, Number, Date, Text, Logical };

    Value() = default;
    Value(double n) : kind_(Kind::Number), num_(n) {}
    Value(int n) : kind_(Kind::Number), num_(n) {}
    Value(long n) : kind_(Kind::Number), num_(double(n)) {}
    Value(long long n) : kind_(Kind::Number), num_(double(n)) {}
    Value(unsigned long long n) : kind_(Kind::Number), num_(double(n)) {}
    Value(const char *s) : kind_(Kind::Text), text_(s ? s : "") {}
    Value(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
    Value(std::string_view s) : kind_(Kind::Text), text_(s) {}
    Value(const QString &s) : kind_(Kind::Text), text_(s.toStdString()) {}
    Value(QDate d) : kind_(Kind::Date), date_(d) {}
    static Value logical(bool b)
    {
        Value v;
        v.kind_ = Kind::Logical;
        v.num_ = b ? 1 : 0;
        return v;
    }

    Kind kind() const { return kind_; }
    bool isNil() const { return kind_ == Kind::Nil; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isDate() const { return kind_ == Kind::Date; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isLogical() const { return kind_ == Kind::Logical; }

    // Each accessor gives the neutral value of its kind when the value is of another kind.
    double num() const { return kind_ == Kind::Number ? num_ : 0; }
    long long integer() const;  // num() rounded half away from zero
    const std::string &str() const { return text_; }
    QString qstr() const { return QString::fromStdString(text_); }
    QDate date() const { return kind_ == Kind::Date ? date_ : QDate(); }
    bool isTrue() const { return kind_ == Kind::Logical && num_ != 0; }

    // Text trimmed at both ends (the form callers read text columns in).
    std::string trimmed() const;

    bool operator==(const Value &o) const;

private:
    Kind kind_ = Kind::Nil;
    double num_ = 0;
    std::string text_;
    QDate date_;
};

}  // namespace kelvos

/*
 * Out-of-line members of Value. Equality first compares kinds, so a number and a logical holding
 * the same num_ are never equal.
 */
#include "data/value.h"

#include "platform/text.h"

#include <cmath>

namespace kelvos {

long long Value::integer() const
{
    return static_cast<long long>(std::llround(num()));
}

std::string Value::trimmed() const
{
    return trim(text_);
}

bool Value::operator==(const Value &o) const
{
    if (kind_ != o.kind_)
        return false;
    switch (kind_) {
    case Kind::Nil: return true;
    case Kind::Number:
    // Logical values keep 1 or 0 in num_, so they compare like numbers.
    case Kind::Logical: return num_ == o.num_;
    case Kind::Date: return date_ == o.date_;
    case Kind::Text: return text_ == o.text_;
    }
    return false;
}

}  // namespace kelvos

#pragma once
// The recipe editor of a promotional package: its component products and
// the three discounts of each.

#include <QString>

namespace kelvos {

// Opens the recipe of the package `id` (a product id as text) named `name`.
void AKCIORECEPT(const QString &id, const QString &name);

}  // namespace kelvos

#pragma once
// The program's colour settings on Qt widgets.

#include "data/globals.h"

#include <QColor>

class QWidget;

namespace kelvos {

QColor colour(const Rgb &c);

// Fills the window's background with `background`; a valid `text` colours its labels too.
void paintWindow(QWidget &window, const Rgb &background, const QColor &text = QColor());

}  // namespace kelvos

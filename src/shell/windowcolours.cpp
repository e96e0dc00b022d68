/*
 * Converts Rgb triples to QColor and sets a widget's window background, adding its text colour
 * only when a valid QColor is passed.
 */
#include "shell/windowcolours.h"

#include <QPalette>
#include <QWidget>

namespace kelvos {

QColor colour(const Rgb &c)
{
    return QColor(c.r, c.g, c.b);
}

void paintWindow(QWidget &window, const Rgb &background, const QColor &text)
{
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, colour(background));
    if (text.isValid())
        pal.setColor(QPalette::WindowText, text);
    window.setPalette(pal);
}

}  // namespace kelvos

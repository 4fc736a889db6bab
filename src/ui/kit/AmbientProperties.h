#pragma once

#include "ui/kit/ColorValue.h"

#include <QFont>
#include <QString>

class QWidget;

namespace orvandel {

// What the window that holds a control offers it as defaults.
struct AmbientProperties {
    QFont font;                                                        // the window's font
    QString displayName;                                               // the name the window gives the control
    ColorValue foreColor = systemColorValue(SystemColor::ButtonText);  // the window's text colour

    // The ambient values for control: its parent's font (the application font without a parent), its
    // object name, and the button-text system colour, a window's own text colour unless it sets another.
    static AmbientProperties of(const QWidget& control);
};

} // namespace orvandel

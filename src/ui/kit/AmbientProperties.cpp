/*
 * Builds a control's ambient values from its parent's font and its own object name; foreColor
 * keeps the struct's default.
 */
#include "ui/kit/AmbientProperties.h"

#include <QApplication>
#include <QWidget>

namespace orvandel {

AmbientProperties AmbientProperties::of(const QWidget& control)
{
    AmbientProperties ambient;
    const QWidget* container = control.parentWidget();
    ambient.font = container ? container->font() : QApplication::font();
    ambient.displayName = control.objectName();
    return ambient;
}

} // namespace orvandel

#pragma once

#include "ui/kit/ColorValue.h"
#include "ui/kit/XpButtonCaption.h"

#include <QRgb>
#include <QSize>

class QImage;

namespace orvandel {

// The five looks of the hover button.
enum class ButtonFace {
    Disabled, // disabled face, no ring, no outline
    Pressed,  // pressed face, outline
    Hot,      // normal face, hover ring, outline
    Focused,  // normal face, focus ring, outline
    Normal,   // normal face, outline
};

// What a redraw knows when it picks the face.
struct ButtonState {
    bool enabled = true;
    bool pressedRequest = false;                 // the caller asks for the pressed look
    Qt::MouseButton pressButton = Qt::NoButton;  // the button of the last press
    bool hovering = false;
    bool focused = false;
};

// Disabled whenever the button is; pressed only when asked for and the last press was with the left button
// (or a keyboard or access-key click); otherwise hot while hovering, focused with the focus, else normal.
ButtonFace chooseFace(const ButtonState& state);

// The caption colour: the fixed disabled grey when not enabled, else foreHover while hovering (a pressed
// look included), else foreColor.
ColorValue captionColorValue(bool enabled, bool hovering, ColorValue foreColor, ColorValue foreHover);

struct ButtonLook {
    QSize size;
    ButtonFace face = ButtonFace::Normal;
    QRgb backColor = 0; // the window-background colour the faces start from
    CaptionLook caption;
};

// Paints the whole look into the surface, replacing what it held: the face, at most one ring, the outline
// for the enabled faces, then the caption. The surface becomes a look.size image.
void paintButton(QImage& surface, const ButtonLook& look);

} // namespace orvandel

/*
 * Turns a button's state into one of five faces, then paints that face, its ring, its outline and
 * its caption into one image, always in that order, so the caption lies on top.
 */
#include "ui/kit/XpButtonLook.h"

#include "ui/kit/XpButtonFaces.h"

#include <QImage>

namespace orvandel {

ButtonFace chooseFace(const ButtonState& state)
{
    if (!state.enabled)
        return ButtonFace::Disabled;
    // Pressed outranks hover, and hover outranks focus; a press with another mouse button shows
    // the hot, focused or normal look.
    if (state.pressedRequest && state.pressButton == Qt::LeftButton)
        return ButtonFace::Pressed;
    if (state.hovering)
        return ButtonFace::Hot;
    if (state.focused)
        return ButtonFace::Focused;
    return ButtonFace::Normal;
}

ColorValue captionColorValue(bool enabled, bool hovering, ColorValue foreColor, ColorValue foreHover)
{
    if (!enabled)
        return rgbColorValue(161, 161, 146);
    return hovering ? foreHover : foreColor;
}

void paintButton(QImage& surface, const ButtonLook& look)
{
    switch (look.face) {
    case ButtonFace::Disabled:
        DrawDisabledFace(surface, look.size, look.backColor);
        break;
    case ButtonFace::Pressed:
        DrawPressedFace(surface, look.size, look.backColor);
        break;
    case ButtonFace::Hot:
        DrawNormalFace(surface, look.size, look.backColor);
        DrawHoverRing(surface);
        break;
    case ButtonFace::Focused:
        DrawNormalFace(surface, look.size, look.backColor);
        DrawFocusRing(surface);
        break;
    case ButtonFace::Normal:
        DrawNormalFace(surface, look.size, look.backColor);
        break;
    }
    // The disabled face draws its own grey frame, so it gets no outline.
    if (look.face != ButtonFace::Disabled)
        DrawBorder(surface);
    // DrawCaption also sets the image's resolution from look.caption.logicalDpi.
    DrawCaption(surface, look.caption);
}

} // namespace orvandel

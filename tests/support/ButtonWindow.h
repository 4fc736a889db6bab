#pragma once

#include "ui/kit/TAVXpButton.h"
#include "ui/kit/XpButtonLook.h"

#include <QObject>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace orvandel::testing {

// A shown, active window holding three hover buttons side by side, in tab order first, second, third. None of
// them has the focus at the start, and the pointer rests on the window away from them.
// Mouse actions go through the window system layer so that Qt groups them into clicks and double clicks and
// keeps the pointer for the pressed button, as it does for real input.
class ButtonWindow {
public:
    ButtonWindow();

    QWidget& window() { return *m_window; }
    TAVXpButton& first() { return *m_first; }
    TAVXpButton& second() { return *m_second; }
    TAVXpButton& third() { return *m_third; }

    // A point of the window, in its own coordinates, that lies on none of the buttons.
    static QPoint emptySpot() { return {150, 80}; }
    // The centre of button, in the window's coordinates.
    QPoint centreOf(const TAVXpButton& button) const;

    void press(Qt::MouseButton button, QPoint at);
    void release(Qt::MouseButton button, QPoint at);
    void click(Qt::MouseButton button, QPoint at);
    void doubleClick(Qt::MouseButton button, QPoint at);
    // Presses so soon after the last click that Qt makes the two a double click.
    void pressAsSecondClick(Qt::MouseButton button, QPoint at);
    // Puts the pointer at a point of the window; moves reach the widgets like real ones, buttons held
    // included.
    void movePointerTo(QPoint at);

private:
    std::unique_ptr<QWidget> m_window;
    TAVXpButton* m_first = nullptr;
    TAVXpButton* m_second = nullptr;
    TAVXpButton* m_third = nullptr;
};

// The pixels of image in exactly color.
int pixelsOf(const QImage& image, QRgb color);

// A font drawn without antialiasing, so that every pixel of a caption is exactly the caption colour.
QFont crispFont();

// The face a button's surface shows, told apart by the pixel in the middle of its second row.
ButtonFace faceShown(const TAVXpButton& button);

// Records the events a button raises, by name, in order ("Click", "MouseDown", ...).
class EventLog {
public:
    explicit EventLog(TAVXpButton& button);
    const QStringList& names() const { return m_names; }
    qsizetype count(const QString& name) const { return m_names.count(name); }
    void clear() { m_names.clear(); }

private:
    QStringList m_names;
    QObject m_receiver; // disconnects the log from the button when the log goes first
};

} // namespace orvandel::testing

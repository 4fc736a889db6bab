#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace orvandel {

// How a control follows its container when the container's size is not the
// size it was designed at. Controls placed absolutely keep their design
// place at the design size. Extra room goes to the controls that can use it;
// room missing is taken from the controls that can give it up, each down to
// its minimum size, while the others keep their size and their place beside
// their neighbours.
enum class Growth {
    Stay = 0,
    Wider = 1,        // the right edge follows the container's right edge
    Taller = 2,       // the bottom edge follows the container's bottom edge
    FollowRight = 4,  // the whole control moves with the right edge
    FollowBottom = 8, // the whole control moves with the bottom edge
    // Below the design width the control gives up its width before any
    // other, down to its minimum width, and every control right of it
    // moves left by as much. Such a control does not also grow Wider.
    YieldsWidth = 16,
};
Q_DECLARE_FLAGS(Growths, Growth)
Q_DECLARE_OPERATORS_FOR_FLAGS(Growths)

// A control's design place, how it follows its container, and the smallest
// size it may be given (no smaller than its design size unless it shrinks).
struct Placement {
    QRect design;
    Growths growth;
    QSize minimum;
};

// Where each control goes in a container of this size. In a container
// smaller than smallestContainer() a control keeps its minimum size, and
// controls may overlap.
std::vector<QRect> placesIn(const std::vector<Placement>& placements, QSize designSize, QSize container);
// The smallest container in which every control has at least its minimum size.
QSize smallestContainer(const std::vector<Placement>& placements, QSize designSize);

// Re-places the controls of one container on every resize of it. The design
// place of a control is its geometry when it is added.
class GrowingLayout : public QObject {
    Q_OBJECT
public:
    GrowingLayout(QWidget* container, QSize designSize);

    // minimum is the smallest size the control may shrink to; an empty size
    // means its design size.
    void add(QWidget* control, Growths growth, QSize minimum = {});

    QSize designSize() const { return m_designSize; }
    // The smallest size of the container at which the controls still fit.
    QSize smallestSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QWidget* m_container;
    QSize m_designSize;
    std::vector<QPointer<QWidget>> m_controls;
    std::vector<Placement> m_placements;
};

} // namespace orvandel

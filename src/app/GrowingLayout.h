#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace orvandel {

// How a control follows its container when the container is larger than the
// size it was designed at. Controls placed absolutely keep their design place
// at the design size; the extra room goes to the controls that can use it.
enum class Growth {
    Stay = 0,
    Wider = 1,      // the right edge follows the container's right edge
    Taller = 2,     // the bottom edge follows the container's bottom edge
    FollowRight = 4, // the whole control moves with the right edge
    FollowBottom = 8, // the whole control moves with the bottom edge
};
Q_DECLARE_FLAGS(Growths, Growth)
Q_DECLARE_OPERATORS_FOR_FLAGS(Growths)

// The place of a control designed at designPlace when its container has
// grown by extra (never negative: a container smaller than its design size
// leaves every control at its design place).
QRect grownPlace(QRect designPlace, Growths growth, QSize extra);

// Re-places the controls of one container on every resize of it. The design
// place of a control is its geometry when it is added.
class GrowingLayout : public QObject {
    Q_OBJECT
public:
    GrowingLayout(QWidget* container, QSize designSize);

    void add(QWidget* control, Growths growth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    struct Entry {
        QPointer<QWidget> control;
        QRect designPlace;
        Growths growth;
    };
    QWidget* m_container;
    QSize m_designSize;
    std::vector<Entry> m_entries;
};

} // namespace orvandel

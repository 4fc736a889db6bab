/*
 * Places the controls of one container by their design rectangles and growth flags. placesIn first
 * lets yielding controls give up width, in add order, when the container is narrower than
 * designed, and shifts controls right of them left by as much. It then spreads the remaining size
 * difference through the other flags and finally enforces each minimum. smallestContainer derives
 * its width from the same yielding rule. GrowingLayout records each control's geometry when it is
 * added and reruns placesIn on every resize of the container.
 */
#include "ui/kit/GrowingLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace orvandel {

namespace {

QSize minimumOf(const Placement& placement)
{
    // A default QSize is invalid and so means the design size; a valid minimum is capped at the
    // design size, so a control can never need more than it was designed with.
    return placement.minimum.isValid() ? placement.minimum.boundedTo(placement.design.size())
                                       : placement.design.size();
}

// How much width each yielding control gives up when the container lacks
// missing pixels of its design width, taken in the order they were added.
std::vector<int> yieldedWidths(const std::vector<Placement>& placements, int missing)
{
    std::vector<int> yielded(placements.size(), 0);
    // A missing width of zero or less (container at least as wide as designed) yields nothing. For
    // example, 30 missing over yielders able to give 20 and 50 gives 20, then 10.
    for (std::size_t i = 0; i < placements.size() && missing > 0; ++i) {
        if (!(placements[i].growth & Growth::YieldsWidth))
            continue;
        yielded[i] = std::min(missing, placements[i].design.width() - minimumOf(placements[i]).width());
        missing -= yielded[i];
    }
    return yielded;
}

// How far control i moves left: by what each yielding control left of it gave.
int shiftLeft(const std::vector<Placement>& placements, const std::vector<int>& yielded, std::size_t i)
{
    int shift = 0;
    for (std::size_t j = 0; j < placements.size(); ++j) {
        // Only yielders lying wholly left of control i count; a yielder that overlaps it
        // horizontally does not move it.
        if (yielded[j] > 0 && placements[j].design.right() < placements[i].design.left())
            shift += yielded[j];
    }
    return shift;
}

} // namespace

std::vector<QRect> placesIn(const std::vector<Placement>& placements, QSize designSize, QSize container)
{
    const int dx = container.width() - designSize.width();
    const int dy = container.height() - designSize.height();
    // Minus dx is the width missing; it is negative in a wider container, so nothing yields.
    const std::vector<int> yielded = yieldedWidths(placements, -dx);
    std::vector<QRect> places;
    places.reserve(placements.size());
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& placement = placements[i];
        QRect place = placement.design;
        const int shift = shiftLeft(placements, yielded, i);
        place.translate(-shift, 0);
        place.setWidth(place.width() - yielded[i]);
        // The right edge's followers keep their distance from it, whatever
        // the yielding controls gave.
        if (placement.growth & Growth::FollowRight)
            place.translate(dx + shift, 0);
        if (placement.growth & Growth::Wider)
            place.setWidth(place.width() + dx + shift);
        if (placement.growth & Growth::FollowBottom)
            place.translate(0, dy);
        if (placement.growth & Growth::Taller)
            place.setHeight(place.height() + dy);
        // Minimums are enforced last, so below smallestContainer a control overflows its place
        // instead of shrinking.
        place.setSize(place.size().expandedTo(minimumOf(placement)));
        places.push_back(place);
    }
    return places;
}

QSize smallestContainer(const std::vector<Placement>& placements, QSize designSize)
{
    // INT_MAX makes every yielder give all it can.
    const std::vector<int> yielded = yieldedWidths(placements, INT_MAX);
    int totalYielded = 0;
    for (int given : yielded)
        totalYielded += given;
    // Past what the yielding controls give, the narrowest of the controls
    // that follow the right edge sets how much more the container can lose.
    int widerRoom = INT_MAX;
    int tallerRoom = INT_MAX;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& placement = placements[i];
        const QSize minimum = minimumOf(placement);
        if (placement.growth & Growth::Wider) {
            // A Wider control only loses the width that the yielders left of it do not make up
            // for, as with dx + shift in placesIn.
            const int lostToYielding = totalYielded - shiftLeft(placements, yielded, i);
            widerRoom = std::min(widerRoom, placement.design.width() - minimum.width() - lostToYielding);
        }
        if (placement.growth & Growth::Taller)
            tallerRoom = std::min(tallerRoom, placement.design.height() - minimum.height());
    }
    // If yielding alone already takes a Wider control below its minimum, widerRoom is negative and
    // counts as zero; with no Wider control the yielders alone set the width.
    const int width = designSize.width() - totalYielded - (widerRoom == INT_MAX ? 0 : std::max(0, widerRoom));
    const int height = designSize.height() - (tallerRoom == INT_MAX ? 0 : tallerRoom);
    return {width, height};
}

GrowingLayout::GrowingLayout(QWidget* container, QSize designSize)
    : QObject(container), m_container(container), m_designSize(designSize)
{
    container->installEventFilter(this);
}

void GrowingLayout::add(QWidget* control, Growths growth, QSize minimum)
{
    // QPointer lets apply skip a deleted control while the two vectors stay index for index.
    m_controls.emplace_back(control);
    m_placements.push_back({control->geometry(), growth, minimum});
    // Placing the control at once puts it right when the container is already resized.
    apply();
}

QSize GrowingLayout::smallestSize() const
{
    return smallestContainer(m_placements, m_designSize);
}

bool GrowingLayout::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the container itself re-place the controls; the event still passes on.
    if (watched == m_container && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

void GrowingLayout::apply()
{
    const std::vector<QRect> places = placesIn(m_placements, m_designSize, m_container->size());
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i])
            m_controls[i]->setGeometry(places[i]);
    }
}

} // namespace orvandel

#include "ui/kit/BusyState.h"

#include "ui/kit/StatusLine.h"
#include "ui/kit/TAVXpButton.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace orvandel {

BusyState::BusyState(Controls controls) : m_controls(std::move(controls)) {}

void BusyState::setBusy(bool busy)
{
    const bool starts = busy && !m_busy;
    const bool ends = !busy && m_busy;
    m_busy = busy;
    if (starts && m_controls.window)
        m_focusBefore = m_controls.window->focusWidget();
    // The client area and the menu bar, not the window itself: the window's
    // own pop-ups and dialogs must stay usable while it is busy.
    for (QWidget* widget : m_controls.disabled)
        widget->setEnabled(!busy);
    // A view that does not change on screen while busy is not painted: a
    // tree view lays out every loaded row each time it paints, so painting a
    // large tree at every yield would cost more than the work.
    for (QWidget* widget : m_controls.frozen)
        widget->setUpdatesEnabled(!busy);
    if (m_controls.findButton)
        m_controls.findButton->setEnabled(!busy);
    updateCopy();
    if (ends && m_focusBefore && m_focusBefore->isEnabled() && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    if (!busy)
        m_focusBefore.clear();
}

void BusyState::updateCopy()
{
    if (m_controls.copyButton)
        m_controls.copyButton->setEnabled(!m_busy && m_controls.pathBox &&
                                          !m_controls.pathBox->text().trimmed().isEmpty());
}

void BusyState::startProgress(qsizetype count)
{
    if (m_controls.progress)
        m_controls.progress->setMaximum(static_cast<int>(std::clamp<qsizetype>(count, 1, INT_MAX)));
}

void BusyState::tick(qsizetype position, const QString& status)
{
    if (m_controls.statusLine)
        m_controls.statusLine->setText(status);
    if (m_controls.progress)
        m_controls.progress->setValue(static_cast<int>(std::min<qsizetype>(position, INT_MAX)));
    QCoreApplication::processEvents();
}

void BusyState::done()
{
    if (m_controls.progress)
        m_controls.progress->setValue(0);
}

} // namespace orvandel

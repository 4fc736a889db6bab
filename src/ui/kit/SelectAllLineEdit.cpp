#include "ui/kit/SelectAllLineEdit.h"

#include <QTimer>

namespace orvandel {

void SelectAllLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Deferred: a mouse click that gave the focus would otherwise place the
    // cursor right after and undo the selection.
    QTimer::singleShot(0, this, [this] { setSelection(0, static_cast<int>(text().size())); });
}

} // namespace orvandel

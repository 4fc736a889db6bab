#pragma once

#include <QLineEdit>

namespace orvandel {

// A one-line text box that selects its whole text whenever it receives the
// focus, so typing replaces what it shows.
class SelectAllLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace orvandel

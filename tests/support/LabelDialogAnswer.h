#pragma once

#include "support/Eventually.h"
#include "ui/dialogs/frmInput.h"

#include <QLineEdit>
#include <QTest>

#include <functional>

namespace orvandel::testing {

// Does act on the custom-label dialog as soon as it is shown (see actOnModal).
inline void actOnLabelDialog(std::function<void(frmInput&)> act, int timeoutMs = kPatienceMs) {
    actOnModal<frmInput>(std::move(act), timeoutMs);
}

// Answers the custom-label dialog as soon as it is shown: types text and
// presses Enter, or presses Escape when text is null.
inline void answerLabelDialog(const QString& text, int timeoutMs = kPatienceMs)
{
    actOnLabelDialog([text](frmInput& dialog) {
        if (text.isNull()) {
            QTest::keyClick(dialog.labelBox(), Qt::Key_Escape);
            return;
        }
        dialog.labelBox()->clear();
        QTest::keyClicks(dialog.labelBox(), text);
        QTest::keyClick(dialog.labelBox(), Qt::Key_Return);
    }, timeoutMs);
}

// Presses Enter in the custom-label dialog as soon as it is shown, taking
// the label it offers.
inline void acceptLabelDialog() {
    actOnLabelDialog([](frmInput& dialog) { QTest::keyClick(dialog.labelBox(), Qt::Key_Return); });
}

} // namespace orvandel::testing

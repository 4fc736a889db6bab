#pragma once

#include "labels/frmInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvandel::testing {

// Answers the custom-label dialog as soon as it is shown: types text and
// presses Enter, or presses Escape when text is null.
inline void answerLabelDialog(const QString& text)
{
    QTimer::singleShot(0, [text] {
        auto* dialog = qobject_cast<frmInput*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (text.isNull()) {
            QTest::keyClick(dialog->labelBox(), Qt::Key_Escape);
            return;
        }
        dialog->labelBox()->clear();
        QTest::keyClicks(dialog->labelBox(), text);
        QTest::keyClick(dialog->labelBox(), Qt::Key_Return);
    });
}

} // namespace orvandel::testing

#pragma once

#include <QString>

namespace orvandel {

// Carries a value into the custom-label dialog and the user's answer back
// out, for the whole run. After a cancel it holds exactly kCancelSentinel;
// any other value (the empty text included) is an accepted answer.
extern QString InputText;

inline const QString kCancelSentinel = QStringLiteral("*^&%$#OFQG%$#!@*&");

} // namespace orvandel

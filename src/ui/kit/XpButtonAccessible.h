#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace orvandel {

// What assistive technology sees of a hover button: a push button named by
// its accessible name, or by its caption without the access-key marker when
// it has none, whose press action clicks it. Installed once as a factory of
// Qt's accessibility framework; returns null for any other object.
QAccessibleInterface* xpButtonAccessible(const QString& className, QObject* object);

} // namespace orvandel

/*
 * Formats a disk's serial and its root-node text, translating the incomplete mark each time the
 * text is built.
 */
#include "core/tree/NodeTexts.h"

#include <QCoreApplication>

namespace orvandel {

QString serialText(std::int32_t serial)
{
    return QString::number(serial);
}

QString diskNodeText(const DiskRecord& disk)
{
    // An empty custom label counts as none.
    const QString& shown = disk.customLabel.isEmpty() ? disk.label : disk.customLabel;
    return shown + QLatin1String(" [") + serialText(disk.serial) + QLatin1Char(']') +
           (disk.complete ? QString() : QCoreApplication::translate("NodeTexts", kIncompleteMark));
}

} // namespace orvandel

/*
 * Gives a tree print job the fixed settings both print commands share; only the connector style
 * differs between them.
 */
#include "core/tree/PrintCommandSettings.h"

#include "core/tree/CPrintTvw.h"

#include <QCoreApplication>

namespace orvandel {

void applyPrintCommandSettings(CPrintTvw& job, qint32 connectorStyle)
{
    job.setFontBold(true);
    job.setFontSize(8);
    job.setPrintFooter(false);
    job.setPrintStyle(1);
    job.setSecondTitle(QString());
    job.setSecondTitleFontBold(false);
    job.setSecondTitleFontSize(8);
    // Translated at each call, so the title follows the language in force.
    job.setTitle(QCoreApplication::translate("PrintCommandSettings", "Analysis of "));
    job.setTitleFontBold(true);
    job.setTitleFontSize(14);
    job.setConnectorStyle(connectorStyle);
}

} // namespace orvandel

/*
 * Checks one UTF-16 unit at a time and replaces each flagged character with its UTF-8 bytes
 * written as "/XX".
 */
#include "core/text/VisibleText.h"

#include "core/text/TerminalText.h"

namespace orvandel {

QString visibleText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (!terminalActsOn(c.unicode())) {
            shown += c;
            continue;
        }
        for (const char byte : QString(c).toUtf8()) {
            // A line feed gives "a", which becomes "A" and is padded to "0A".
            const QString hex = QString::number(static_cast<unsigned char>(byte), 16).toUpper();
            shown += QLatin1Char('/') + hex.rightJustified(2, QLatin1Char('0'));
        }
    }
    return shown;
}

} // namespace orvandel

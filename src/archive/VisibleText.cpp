#include "archive/VisibleText.h"

namespace orvandel {

namespace {

bool terminalActsOn(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) // C0, DEL, C1 (0x9B is a one-byte CSI)
           || c == 0x061C || c == 0x200E || c == 0x200F // directional marks
           || (c >= 0x202A && c <= 0x202E)               // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069)               // isolates
           || c == 0x2028 || c == 0x2029;                // line and paragraph separators
}

} // namespace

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
            const QString hex = QString::number(static_cast<unsigned char>(byte), 16).toUpper();
            shown += QLatin1Char('/') + hex.rightJustified(2, QLatin1Char('0'));
        }
    }
    return shown;
}

} // namespace orvandel

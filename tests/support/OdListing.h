#pragma once

#include <QByteArray>
#include <QList>

namespace orvandel::testing {

// Bytes from a listing written by `od -A x -t x1z`: each line a hex offset,
// up to 16 hex bytes and their characters between ">" and "<"; a line "*"
// stands for copies of the line before it up to the next offset, and the
// last line holds only the total length. Lets a test carry a few sectors of
// a real image as text a reader can check against od's own output.
inline QByteArray bytesFromOdListing(const char* listing)
{
    QByteArray bytes;
    QByteArray previous;
    bool repeat = false;
    for (const QByteArray& rawLine : QByteArray(listing).split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (line == "*") {
            repeat = true;
            continue;
        }
        const qsizetype text = line.indexOf('>');
        const QList<QByteArray> fields = (text < 0 ? line : line.left(text)).simplified().split(' ');
        const qsizetype offset = fields[0].toLongLong(nullptr, 16);
        while (repeat && !previous.isEmpty() && bytes.size() < offset)
            bytes += previous;
        repeat = false;
        previous.clear();
        for (qsizetype i = 1; i < fields.size(); ++i)
            previous += static_cast<char>(fields[i].toUInt(nullptr, 16));
        bytes += previous;
    }
    return bytes;
}

} // namespace orvandel::testing

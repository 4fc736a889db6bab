#pragma once

#include "core/tree/CPrintTvw.h"
#include "core/tree/RecordingPrinter.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

// Readable failure messages for the values the print tests compare.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace orvandel {

void PrintTo(const RecordingPrinter::PrintedText& text, std::ostream* os);
void PrintTo(const RecordingPrinter::DrawnLine& line, std::ostream* os);
void PrintTo(const RecordingPrinter::Output& output, std::ostream* os);

namespace testing {

// A root with two children, one of which holds a file, and a second root.
inline const QStringList kExampleOutline{"Disk A", " Music", "  a.mp3", " Docs", "Disk B"};

// The settings the print commands give the tree printer: title "Analysis of "
// in 14-point bold, node lines in 8-point bold, no footer, the whole tree.
void configureLikePrintCommands(CPrintTvw& job, qint32 connectorStyle);

// Where a text landed, without its font.
struct Placed {
    QString text;
    double x = 0;
    double y = 0;
    int page = 1;
    bool operator==(const Placed&) const = default;
};
void PrintTo(const Placed& placed, std::ostream* os);

// Every text the printer holds that is not part of a footer.
std::vector<Placed> placedTexts(const RecordingPrinter& printer);
// The footer texts ("-Page n-") the printer holds, in order.
std::vector<RecordingPrinter::PrintedText> pageTexts(const RecordingPrinter& printer);

} // namespace testing
} // namespace orvandel

#include "support/PrintTestSupport.h"

#include "core/tree/PrintCommandSettings.h"

#include <QRegularExpression>

namespace orvandel {

void PrintTo(const RecordingPrinter::PrintedText& text, std::ostream* os)
{
    *os << "text \"" << text.text.toStdString() << "\" at (" << text.x << ", " << text.y << ") page " << text.page
        << ", " << text.fontSize << " pt" << (text.bold ? " bold" : "") << (text.endsLine ? ", ends line" : "");
}

void PrintTo(const RecordingPrinter::DrawnLine& line, std::ostream* os)
{
    *os << "line (" << line.x1 << ", " << line.y1 << ")-(" << line.x2 << ", " << line.y2 << ") page " << line.page
        << ", width " << line.width;
}

void PrintTo(const RecordingPrinter::Output& output, std::ostream* os)
{
    if (const auto* text = std::get_if<RecordingPrinter::PrintedText>(&output))
        PrintTo(*text, os);
    else if (const auto* line = std::get_if<RecordingPrinter::DrawnLine>(&output))
        PrintTo(*line, os);
    else
        *os << "end of document, " << std::get<RecordingPrinter::EndedDocument>(output).pages << " pages";
}

namespace testing {

void configureLikePrintCommands(CPrintTvw& job, qint32 connectorStyle)
{
    applyPrintCommandSettings(job, connectorStyle);
}

void PrintTo(const Placed& placed, std::ostream* os)
{
    *os << '"' << placed.text.toStdString() << "\" at (" << placed.x << ", " << placed.y << ") page " << placed.page;
}

namespace {
// The footer's three texts are the only ones printed in 6 points.
constexpr int kFooterFontSize = 6;
} // namespace

std::vector<Placed> placedTexts(const RecordingPrinter& printer)
{
    std::vector<Placed> result;
    for (const auto& text : printer.texts()) {
        if (text.fontSize != kFooterFontSize)
            result.push_back({text.text, text.x, text.y, text.page});
    }
    return result;
}

std::vector<RecordingPrinter::PrintedText> pageTexts(const RecordingPrinter& printer)
{
    static const QRegularExpression pageText(QStringLiteral("^-Page \\d+-$"));
    std::vector<RecordingPrinter::PrintedText> result;
    for (const auto& text : printer.texts()) {
        if (pageText.match(text.text).hasMatch())
            result.push_back(text);
    }
    return result;
}

} // namespace testing
} // namespace orvandel

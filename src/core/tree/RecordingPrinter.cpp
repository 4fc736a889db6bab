/*
 * Keeps each text, line and document end as one value in an ordered list, measured with fixed
 * per-point sizes so tests can compare output exactly. Every output first passes admit(), which
 * counts it and makes a planned failure stick; setters and measurements are never counted.
 */
#include "core/tree/RecordingPrinter.h"

namespace orvandel {

namespace {
constexpr int kCharWidthPerPoint = 12;
constexpr int kLineHeightPerPoint = 24;
} // namespace

RecordingPrinter::RecordingPrinter() : RecordingPrinter(Paper{}) {}

RecordingPrinter::RecordingPrinter(Paper paper) : m_paper(paper) {}

std::vector<RecordingPrinter::PrintedText> RecordingPrinter::texts() const
{
    std::vector<PrintedText> result;
    for (const Output& output : m_outputs) {
        if (const auto* text = std::get_if<PrintedText>(&output))
            result.push_back(*text);
    }
    return result;
}

std::vector<RecordingPrinter::DrawnLine> RecordingPrinter::lines() const
{
    std::vector<DrawnLine> result;
    for (const Output& output : m_outputs) {
        if (const auto* drawn = std::get_if<DrawnLine>(&output))
            result.push_back(*drawn);
    }
    return result;
}

// outputNumber counts on from the outputs already made: failAt(1, m) after three outputs fails the
// fourth. With m_failAt at 0 nothing fails, since the count is raised before it is compared.
void RecordingPrinter::failAt(int outputNumber, const QString& message)
{
    m_failAt = m_outputCount + outputNumber;
    m_failMessage = message;
}

double RecordingPrinter::TextWidth(const QString& text) const
{
    // A 3-character text at 10 points is 3 × 12 × 10 = 360 twips wide.
    return static_cast<double>(text.size()) * kCharWidthPerPoint * m_fontSize;
}

double RecordingPrinter::TextHeight(const QString&) const
{
    return kLineHeightPerPoint * m_fontSize;
}

void RecordingPrinter::printLine(const QString& text)
{
    if (!admit())
        return;
    const double height = TextHeight(text);
    // m_y > 0 keeps a line at the top of a page from breaking again. At 10 points, a line at y
    // 15000 would end at 15240 > 15120, so it prints on the next page at y 0, keeping its x.
    if (m_y > 0 && m_y + height > m_paper.printableHeight) {
        ++m_page;
        m_y = 0;
    }
    record(text, true);
    m_x = 0;
    m_y += height;
}

void RecordingPrinter::printText(const QString& text)
{
    if (!admit())
        return;
    record(text, false);
    m_x += TextWidth(text);
}

void RecordingPrinter::lineTo(double x2, double y2)
{
    line(m_x, m_y, x2, y2);
}

void RecordingPrinter::line(double x1, double y1, double x2, double y2)
{
    if (!admit())
        return;
    m_outputs.emplace_back(DrawnLine{x1, y1, x2, y2, m_page, m_drawWidth});
    m_x = x2;
    m_y = y2;
}

void RecordingPrinter::EndDoc()
{
    if (!admit())
        return;
    m_outputs.emplace_back(EndedDocument{m_page});
    // A new document starts at page 1 at the origin; font, weight and draw width carry over.
    m_page = 1;
    m_x = 0;
    m_y = 0;
}

bool RecordingPrinter::admit()
{
    if (m_failed)
        return false;
    ++m_outputCount;
    if (m_outputCount == m_failAt) {
        m_failed = true;
        m_error = m_failMessage;
        return false;
    }
    return true;
}

void RecordingPrinter::record(const QString& text, bool endsLine)
{
    m_outputs.emplace_back(PrintedText{text, m_x, m_y, m_page, m_fontSize, m_bold, endsLine});
}

} // namespace orvandel

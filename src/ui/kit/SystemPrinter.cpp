/*
 * Implements the Printer interface on QPrinter, for the default printer or a PDF file, with
 * positions and sizes in twips that become device pixels at the printer's resolution. document()
 * begins a QPainter at the first output. printLine starts a new page when the next line would pass
 * printableHeight. EndDoc ends the painter, commits a PDF written to a temporary file, and resets
 * the page and position so the next output begins a new document. fail keeps only the first error
 * and turns every later output into a no-op.
 */
#include "ui/kit/SystemPrinter.h"

#include "core/catalogue/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace orvandel {

namespace {

// A point is 1/72 inch, so 1440 / 72 gives 20 twips per point.
constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;

// QFont reports -1 when its size is set in pixels; 10 points are used then.
int defaultPointSize()
{
    const int size = QFont().pointSize();
    return size > 0 ? size : 10;
}

} // namespace

// m_font is declared before m_metrics, so it exists when the metrics are built; setFontSize then
// rebinds the metrics to the printer device.
SystemPrinter::SystemPrinter() : m_metrics(m_font)
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    m_printer = std::make_unique<QPrinter>(defaultPrinter, QPrinter::HighResolution);
    setFontSize(defaultPointSize());
    if (defaultPrinter.isNull())
        fail(QCoreApplication::translate("SystemPrinter", "No printer is available."));
}

SystemPrinter::SystemPrinter(PdfFile file)
    : m_pdfPath(std::move(file.path)), m_metrics(m_font)
{
    m_printer = std::make_unique<QPrinter>(QPrinterInfo(), QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    setFontSize(defaultPointSize());
    // A stream target is written directly; any other path goes through an OutputFile whose
    // temporary path receives the document.
    const OutputPlan plan = planOutput(m_pdfPath, OutputStreams::Taken);
    if (plan.way == OutputPlan::Way::Stream) {
        m_printer->setOutputFileName(plan.target);
        return;
    }
    m_pdfFile = std::make_unique<OutputFile>(m_pdfPath, OutputStreams::Refused);
    if (!m_pdfFile->open()) {
        fail(QCoreApplication::translate("SystemPrinter", "The PDF file %1 cannot be written: %2")
                 .arg(QDir::toNativeSeparators(m_pdfPath), m_pdfFile->errorString()));
        return;
    }
    m_printer->setOutputFileName(m_pdfFile->temporaryPath());
}

SystemPrinter::~SystemPrinter()
{
    // Aborting before ending discards the unfinished job instead of sending it.
    if (m_painter && m_painter->isActive()) {
        m_printer->abort();
        m_painter->end();
    }
    // A document not ended leaves the PDF path as it was.
    if (m_pdfFile)
        m_pdfFile->cancel();
}

bool SystemPrinter::hasDefaultPrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

void SystemPrinter::setFontSize(int points)
{
    m_fontSize = points;
    QFont font = m_font;
    // m_fontSize keeps the value asked for, even 0 or below, while the face falls back to the
    // default size.
    font.setPointSize(points > 0 ? points : defaultPointSize());
    useFont(font);
}

void SystemPrinter::setFontBold(bool bold)
{
    QFont font = m_font;
    font.setBold(bold);
    useFont(font);
}

void SystemPrinter::useFont(const QFont& font)
{
    m_font = font;
    // Measured against the printer, so widths and line spacing are in printer pixels that toTwips
    // converts.
    m_metrics = QFontMetricsF(m_font, m_printer.get());
    if (m_painter && m_painter->isActive())
        m_painter->setFont(m_font);
}

double SystemPrinter::TextWidth(const QString& text) const
{
    return toTwips(m_metrics.horizontalAdvance(text));
}

// Every line is one line spacing of the current font, whatever the text.
double SystemPrinter::TextHeight(const QString&) const
{
    return toTwips(m_metrics.lineSpacing());
}

int SystemPrinter::Width() const
{
    // A 612-point page width becomes 12240 twips.
    return static_cast<int>(std::lround(m_printer->pageLayout().fullRect(QPageLayout::Point).width() * kTwipsPerPoint));
}

int SystemPrinter::Height() const
{
    return static_cast<int>(
        std::lround(m_printer->pageLayout().fullRect(QPageLayout::Point).height() * kTwipsPerPoint));
}

double SystemPrinter::printableHeight() const
{
    return toTwips(m_printer->height());
}

void SystemPrinter::printLine(const QString& text)
{
    if (!document())
        return;
    const double height = TextHeight(text);
    // m_y > 0 keeps a line taller than the page from asking for a new page on an empty one.
    if (m_y > 0 && m_y + height > printableHeight()) {
        if (!m_printer->newPage()) {
            fail(QCoreApplication::translate("SystemPrinter", "The printer could not begin a new page."));
            return;
        }
        ++m_page;
        m_y = 0;
    }
    drawText(text);
    m_x = 0;
    // A full line returns the position to the left edge; printText instead advances m_x by the
    // text's width.
    m_y += height;
}

void SystemPrinter::printText(const QString& text)
{
    if (!document())
        return;
    drawText(text);
    m_x += TextWidth(text);
}

void SystemPrinter::lineTo(double x2, double y2)
{
    // Draws from the current position; line leaves the position at the end point, so calls chain.
    line(m_x, m_y, x2, y2);
}

void SystemPrinter::line(double x1, double y1, double x2, double y2)
{
    if (!document())
        return;
    m_painter->setPen(QPen(Qt::black, m_drawWidth));
    m_painter->drawLine(QPointF(toDevice(x1), toDevice(y1)), QPointF(toDevice(x2), toDevice(y2)));
    m_x = x2;
    m_y = y2;
}

void SystemPrinter::EndDoc()
{
    // A failed document is left for the destructor to abort and cancel.
    if (m_failed)
        return;
    // The PDF is committed only when a painter was begun; with no output the destructor cancels
    // the temporary file.
    if (m_painter && !m_painter->end())
        fail(QCoreApplication::translate("SystemPrinter", "The printer could not finish the document."));
    else if (m_painter && m_pdfFile && !m_pdfFile->commit())
        fail(QCoreApplication::translate("SystemPrinter", "The PDF file %1 cannot be written: %2")
                 .arg(QDir::toNativeSeparators(m_pdfPath), m_pdfFile->errorString()));
    m_painter.reset();
    m_page = 1;
    m_x = 0;
    m_y = 0;
}

bool SystemPrinter::document()
{
    if (m_failed)
        return false;
    if (m_painter)
        return true;
    m_painter = std::make_unique<QPainter>();
    // The message names the printer, or the PDF path when one was given.
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        fail(
            m_pdfPath.isEmpty()
                ? QCoreApplication::translate("SystemPrinter", "The printer %1 could not begin the document.")
                      .arg(m_printer->printerName())
                : QCoreApplication::translate("SystemPrinter", "The PDF file %1 cannot be written.")
                      .arg(m_pdfPath));
        return false;
    }
    m_painter->setFont(m_font);
    return true;
}

void SystemPrinter::drawText(const QString& text)
{
    if (text.isEmpty())
        return;
    // The position names the text's top-left corner; Qt draws from the baseline.
    m_painter->drawText(QPointF(toDevice(m_x), toDevice(m_y) + m_metrics.ascent()), text);
}

double SystemPrinter::toDevice(double twips) const
{
    // At 1200 dpi, 1440 twips become 1200 pixels.
    return twips * m_printer->resolution() / kTwipsPerInch;
}

double SystemPrinter::toTwips(double pixels) const
{
    return pixels * kTwipsPerInch / m_printer->resolution();
}

void SystemPrinter::fail(const QString& error)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = error;
}

} // namespace orvandel

#pragma once

#include "core/tree/Printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

namespace orvandel {

class OutputFile;

// The Printer over Qt's printing: the system's default printer, or a PDF
// file. Twips become device pixels at the device's resolution; the font is
// the device's default face. A document begins with the first output and is
// sent to the device by EndDoc.
class SystemPrinter : public Printer {
public:
    struct PdfFile {
        QString path;
    };

    // The system's default printer. When the system has none, the printer
    // starts failed with "No printer is available." and prints nothing.
    SystemPrinter();
    // A PDF file at file.path, as OutputPath.h lays down: a regular file is
    // replaced only by a complete document (written beside it and renamed
    // over it by EndDoc), a device or named pipe gets the document as a
    // stream, anything else is refused. The first output fails when the file
    // cannot be written.
    explicit SystemPrinter(PdfFile file);
    // A document still open (one that failed halfway, or was never ended) is
    // cancelled: its temporary file is removed and the PDF path keeps what
    // it held; a printer driver that cannot cancel prints what it has been
    // given.
    ~SystemPrinter() override;

    SystemPrinter(const SystemPrinter&) = delete;
    SystemPrinter& operator=(const SystemPrinter&) = delete;

    // Whether the system names a default printer.
    static bool hasDefaultPrinter();

    double CurrentX() const override { return m_x; }
    double CurrentY() const override { return m_y; }
    void setCurrentX(double twips) override { m_x = twips; }
    void setCurrentY(double twips) override { m_y = twips; }
    int FontSize() const override { return m_fontSize; }
    // Sizes below 1 point leave the face at the device's default size.
    void setFontSize(int points) override;
    void setFontBold(bool bold) override;
    void setDrawWidth(int pixels) override { m_drawWidth = pixels; }
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    int Width() const override;
    int Height() const override;
    double printableHeight() const override;
    int Page() const override { return m_page; }
    void printLine(const QString& text) override;
    void printText(const QString& text) override;
    void lineTo(double x2, double y2) override;
    void line(double x1, double y1, double x2, double y2) override;
    void EndDoc() override;
    bool failed() const override { return m_failed; }
    QString errorString() const override { return m_error; }

private:
    void useFont(const QFont& font);
    // Opens the document on first use; false once the printer has failed.
    bool document();
    void drawText(const QString& text);
    double toDevice(double twips) const;
    double toTwips(double pixels) const;
    void fail(const QString& error);

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<OutputFile> m_pdfFile; // null for a printer or a stream
    std::unique_ptr<QPainter> m_painter;
    QString m_pdfPath;
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_x = 0;
    double m_y = 0;
    int m_fontSize = 0;
    int m_drawWidth = 1;
    int m_page = 1;
    bool m_failed = false;
    QString m_error;
};

} // namespace orvandel

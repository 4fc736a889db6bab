#pragma once

#include "core/tree/Printer.h"

#include <QString>

#include <variant>
#include <vector>

namespace orvandel {

// A printer that keeps every piece of output, with its page and font, instead
// of sending it anywhere; tests read back what a job printed.
//
// Text is measured as in a fixed-width face: each character is 12 twips wide
// per point of size and a line is 24 twips high per point (a 10-point line is
// 240 twips high). Pages break as Printer promises, at the printable height.
class RecordingPrinter : public Printer {
public:
    struct Paper {
        int width = 12240;           // 8.5 inches
        int height = 15840;          // 11 inches
        int printableHeight = 15120; // a quarter inch of margin above and below
    };

    struct PrintedText {
        QString text;
        double x = 0;
        double y = 0;
        int page = 0;
        int fontSize = 0;
        bool bold = false;
        bool endsLine = false;
        bool operator==(const PrintedText&) const = default;
    };
    struct DrawnLine {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        int page = 0;
        int width = 0;
        bool operator==(const DrawnLine&) const = default;
    };
    struct EndedDocument {
        int pages = 0;
        bool operator==(const EndedDocument&) const = default;
    };
    using Output = std::variant<PrintedText, DrawnLine, EndedDocument>;

    static constexpr int kStartFontSize = 10;

    RecordingPrinter();
    explicit RecordingPrinter(Paper paper);

    // Everything printed, drawn and ended so far, in order.
    const std::vector<Output>& outputs() const { return m_outputs; }
    std::vector<PrintedText> texts() const;
    std::vector<DrawnLine> lines() const;

    // Makes the given output (1 = the first text, line or EndDoc from now on)
    // fail with message; that output and every later one is dropped.
    void failAt(int outputNumber, const QString& message);

    double CurrentX() const override { return m_x; }
    double CurrentY() const override { return m_y; }
    void setCurrentX(double twips) override { m_x = twips; }
    void setCurrentY(double twips) override { m_y = twips; }
    int FontSize() const override { return m_fontSize; }
    void setFontSize(int points) override { m_fontSize = points; }
    void setFontBold(bool bold) override { m_bold = bold; }
    void setDrawWidth(int pixels) override { m_drawWidth = pixels; }
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    int Width() const override { return m_paper.width; }
    int Height() const override { return m_paper.height; }
    double printableHeight() const override { return m_paper.printableHeight; }
    int Page() const override { return m_page; }
    void printLine(const QString& text) override;
    void printText(const QString& text) override;
    void lineTo(double x2, double y2) override;
    void line(double x1, double y1, double x2, double y2) override;
    void EndDoc() override;
    bool failed() const override { return m_failed; }
    QString errorString() const override { return m_error; }

private:
    // Counts an output; false when it must be dropped.
    bool admit();
    void record(const QString& text, bool endsLine);

    Paper m_paper;
    std::vector<Output> m_outputs;
    double m_x = 0;
    double m_y = 0;
    int m_fontSize = kStartFontSize;
    bool m_bold = false;
    int m_drawWidth = 1;
    int m_page = 1;
    int m_outputCount = 0;
    int m_failAt = 0;
    QString m_failMessage;
    bool m_failed = false;
    QString m_error;
};

} // namespace orvandel

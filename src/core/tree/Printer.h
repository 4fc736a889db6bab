#pragma once

#include <QString>

namespace orvandel {

// A page printer that the tree printer writes to. Every position and length
// is in twips (1/1440 inch) in the printer's own coordinate system: the
// origin is the top-left corner of the printable area, x grows to the right
// and y downwards. Font sizes are in points; the font face is the printer's
// default and is never chosen here.
//
// Failures are sticky: once an operation fails, failed() stays true,
// errorString() says why, and every later output is dropped. Callers check
// failed() where they must stop.
class Printer {
public:
    virtual ~Printer() = default;

    // Where the next text or line starts; after output, where it ended.
    virtual double CurrentX() const = 0;
    virtual double CurrentY() const = 0;
    virtual void setCurrentX(double twips) = 0;
    virtual void setCurrentY(double twips) = 0;

    // Later text and measurements use this size and weight.
    virtual int FontSize() const = 0;
    virtual void setFontSize(int points) = 0;
    virtual void setFontBold(bool bold) = 0;

    // Later lines are drawn this many printer pixels wide.
    virtual void setDrawWidth(int pixels) = 0;

    // The width and the line height of text in the current font.
    virtual double TextWidth(const QString& text) const = 0;
    virtual double TextHeight(const QString& text) const = 0;

    // The paper's width and height in whole twips.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Where the printable area ends: no line may reach below this y.
    virtual double printableHeight() const = 0;

    // 1 on a document's first page; one more at each new page.
    virtual int Page() const = 0;

    // Prints text at the current position, then moves to x = 0, one line
    // height down. A line that would reach below the printable area begins a
    // new page and prints at its top, at the same x, unless it already stands
    // at the top of a page.
    virtual void printLine(const QString& text) = 0;
    // Prints text at the current position and leaves the position right after
    // it, on the same y. Never begins a new page.
    virtual void printText(const QString& text) = 0;

    // A straight black line in the current width, from the current position or
    // from (x1, y1), to (x2, y2); the position becomes (x2, y2). Lines never
    // begin a new page.
    virtual void lineTo(double x2, double y2) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;

    // Hands the pages to the device. The next output begins a new document at
    // page 1. Sets failed() when the device refuses the document.
    virtual void EndDoc() = 0;

    virtual bool failed() const = 0;
    virtual QString errorString() const = 0;
};

} // namespace orvandel

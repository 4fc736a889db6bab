#pragma once

#include "core/tree/TreeSource.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace orvandel {

class Printer;

// How a PrintTvw call ended.
enum class PrintOutcome {
    Printed,        // the document was ended and handed to the printer
    NothingToPrint, // the tree holds no node: the message was shown, nothing printed
    NoTree,         // tvwToPrint was not set: nothing printed
    NoStartNode,    // PrintStyle is neither 1 nor 2, or 2 with no node selected: nothing printed
    PrinterFailed,  // a printer operation failed; the printer's errorString() says why
};

// Prints a tree as an indented outline (or a flat list): optional centred
// titles at the top of the first page, one line per node in depth-first
// order, optional connector lines, and an optional footer (date, time, page
// number) on every page; node lines keep above the footer. One object prints
// one document per PrintTvw call; it is configured through its properties
// first.
//
// The object owns neither the printer nor the tree.
class CPrintTvw {
public:
    explicit CPrintTvw(Printer& printer);

    // Prints the tree held in tvwToPrint and ends the document, raising
    // ProcessingTreeView, SendingToPrinter and PrintJobComplete in that order.
    // - An empty tree shows "Nothing to print!" through showMessage; nothing
    //   is printed and no event is raised.
    // - Without a tree or a start node nothing is printed and no event raised.
    // - When the printer fails, printing stops there and no later event is
    //   raised; the printer is left as it stands, without EndDoc.
    // Runs to the end without yielding to the event loop.
    PrintOutcome PrintTvw();

    // The tree to print; not owned. Null until set.
    TreeSource* tvwToPrint = nullptr;

    // Events, none with arguments; each may be left empty.
    std::function<void()> ProcessingTreeView; // the first line is printed, the walk begins
    std::function<void()> SendingToPrinter;   // the walk is done, the document is about to end
    std::function<void()> PrintJobComplete;   // the document has ended

    // Shows text to the user in a modal message box with an exclamation icon,
    // an OK button and the title " ". Called only for an empty tree; when
    // empty, the message goes nowhere.
    std::function<void(const QString& text)> showMessage;

    // The clock the footers read; the system's unless replaced.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Properties: stored and returned unchanged, without checking.
    qint16 FontSize() const { return m_fontSize; }
    void setFontSize(qint16 points) { m_fontSize = points; }
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool bold) { m_fontBold = bold; }
    const QString& Title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    qint16 TitleFontSize() const { return m_titleFontSize; }
    void setTitleFontSize(qint16 points) { m_titleFontSize = points; }
    bool TitleFontBold() const { return m_titleFontBold; }
    void setTitleFontBold(bool bold) { m_titleFontBold = bold; }
    const QString& SecondTitle() const { return m_secondTitle; }
    void setSecondTitle(const QString& title) { m_secondTitle = title; }
    qint16 SecondTitleFontSize() const { return m_secondTitleFontSize; }
    void setSecondTitleFontSize(qint16 points) { m_secondTitleFontSize = points; }
    bool SecondTitleFontBold() const { return m_secondTitleFontBold; }
    void setSecondTitleFontBold(bool bold) { m_secondTitleFontBold = bold; }
    bool PrintFooter() const { return m_printFooter; }
    void setPrintFooter(bool print) { m_printFooter = print; }
    // 1 = indented with connector lines; 2 = indented without lines; any
    // other value = flat, every line at the left edge.
    qint32 ConnectorStyle() const { return m_connectorStyle; }
    void setConnectorStyle(qint32 style) { m_connectorStyle = style; }
    // 1 = the whole tree, all roots; 2 = the selected node and its descendants.
    qint32 PrintStyle() const { return m_printStyle; }
    void setPrintStyle(qint32 style) { m_printStyle = style; }

private:
    struct Branch;

    TreeSource::Node startNode() const;
    bool raiseEvent(const std::function<void()>& event);
    void printTitles();
    void printTitle(const QString& title, qint16 fontSize, bool bold);
    double footerY();
    void printPageFooter();
    void printNodeLine(const QString& text);
    bool printBranch(TreeSource::Node start);
    void drawDrop(int distance);
    void drawStub();
    void drawTrunk(int x, int top);

    Printer& m_printer;
    std::function<QDateTime()> m_clock;
    double m_footerY = 0; // where this job's footers stand

    qint16 m_fontSize = 0;
    bool m_fontBold = false;
    QString m_title;
    qint16 m_titleFontSize = 0;
    bool m_titleFontBold = false;
    QString m_secondTitle;
    qint16 m_secondTitleFontSize = 0;
    bool m_secondTitleFontBold = false;
    bool m_printFooter = false;
    qint32 m_connectorStyle = 0;
    qint32 m_printStyle = 0;
};

} // namespace orvandel

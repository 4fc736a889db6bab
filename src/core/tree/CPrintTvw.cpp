#include "core/tree/CPrintTvw.h"

#include "core/tree/Printer.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace orvandel {

namespace {

constexpr int kChildOffset = 200;  // children hang their connector this far right of the node's text
constexpr int kPieceLength = 100;  // a drop, a stub, and the gap above every line below the start level
constexpr int kConnectorWidth = 7; // printer pixels
constexpr int kLinesAfterTitles = 2;
constexpr int kFooterFontSize = 6;
constexpr double kFooterLinesAboveBottom = 6.0;
constexpr double kTimeWidthsFromRight = 2.5;

int wholeTwips(double twips)
{
    return qRound(twips);
}

} // namespace

// One level of the walk: a node whose line is printed, with what its
// descendants and its following siblings need to place their connectors.
struct CPrintTvw::Branch {
    TreeSource::Node node;
    int level;
    int textX;
    int trunkX;
    int trunkTop;
    int pageAtNode = 0;
    bool descendantsDone = false;
};

CPrintTvw::CPrintTvw(Printer& printer) : m_printer(printer), m_clock(&QDateTime::currentDateTime) {}

PrintOutcome CPrintTvw::PrintTvw()
{
    if (!tvwToPrint)
        return PrintOutcome::NoTree;
    if (!tvwToPrint->hasNodes()) {
        if (showMessage)
            showMessage(QCoreApplication::translate("CPrintTvw", "Nothing to print!"));
        return PrintOutcome::NothingToPrint;
    }
    // Settled before any output, so that a job without a start node leaves no
    // partial document behind.
    const TreeSource::Node start = startNode();
    if (!start)
        return PrintOutcome::NoStartNode;
    if (m_printer.failed())
        return PrintOutcome::PrinterFailed;

    if (m_printFooter)
        m_footerY = footerY();
    printTitles();
    printPageFooter();
    m_printer.setFontSize(m_fontSize);
    m_printer.setFontBold(m_fontBold);
    m_printer.setDrawWidth(kConnectorWidth);
    printNodeLine(tvwToPrint->text(start));
    if (!raiseEvent(ProcessingTreeView))
        return PrintOutcome::PrinterFailed;
    if (!printBranch(start) || !raiseEvent(SendingToPrinter))
        return PrintOutcome::PrinterFailed;
    m_printer.EndDoc();
    if (!raiseEvent(PrintJobComplete))
        return PrintOutcome::PrinterFailed;
    return PrintOutcome::Printed;
}

TreeSource::Node CPrintTvw::startNode() const
{
    switch (m_printStyle) {
    case 1:
        return tvwToPrint->firstNode();
    case 2:
        return tvwToPrint->selectedNode();
    default:
        return nullptr;
    }
}

bool CPrintTvw::raiseEvent(const std::function<void()>& event)
{
    if (m_printer.failed())
        return false;
    if (event)
        event();
    return true;
}

void CPrintTvw::printTitles()
{
    if (!m_title.isEmpty())
        printTitle(m_title, m_titleFontSize, m_titleFontBold);
    if (!m_secondTitle.isEmpty())
        printTitle(m_secondTitle, m_secondTitleFontSize, m_secondTitleFontBold);
    if (m_title.isEmpty() && m_secondTitle.isEmpty())
        return;
    for (int i = 0; i < kLinesAfterTitles; ++i)
        m_printer.printLine(QString());
}

void CPrintTvw::printTitle(const QString& title, qint16 fontSize, bool bold)
{
    m_printer.setFontSize(fontSize);
    m_printer.setFontBold(bold);
    m_printer.setCurrentX((m_printer.Width() - m_printer.TextWidth(title)) / 2);
    m_printer.printLine(title);
}

double CPrintTvw::footerY()
{
    const int savedFontSize = m_printer.FontSize();
    m_printer.setFontSize(kFooterFontSize);
    const double footerHeight = m_printer.TextHeight(QStringLiteral("Footer"));
    m_printer.setFontSize(savedFontSize);
    // The footer's place is reckoned from the paper's height, yet the printable
    // area ends above the paper's edge; where the footer line would cross that
    // end it moves up to the last place on the page that holds it.
    return std::max(0.0, std::min(m_printer.Height() - kFooterLinesAboveBottom * footerHeight,
                                  m_printer.printableHeight() - footerHeight));
}

void CPrintTvw::printPageFooter()
{
    if (!m_printFooter)
        return;
    const int savedY = wholeTwips(m_printer.CurrentY());
    const int savedFontSize = m_printer.FontSize();
    m_printer.setFontSize(kFooterFontSize);

    const QDateTime now = m_clock();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QString time = locale.toString(now.time(), QLocale::ShortFormat);
    const QString pageText = QCoreApplication::translate("CPrintTvw", "-Page %1-").arg(m_printer.Page());

    m_printer.setCurrentX(0);
    m_printer.setCurrentY(m_footerY);
    m_printer.printText(date);
    m_printer.setCurrentX(m_printer.Width() - kTimeWidthsFromRight * m_printer.TextWidth(time));
    m_printer.setCurrentY(m_footerY);
    m_printer.printText(time);
    // Printed without ending the line, so that the footer can never begin a
    // new page; the position is set back below in any case.
    m_printer.setCurrentX((m_printer.Width() - m_printer.TextWidth(pageText)) / 2);
    m_printer.setCurrentY(m_footerY);
    m_printer.printText(pageText);

    m_printer.setCurrentX(0);
    m_printer.setCurrentY(savedY);
    m_printer.setFontSize(savedFontSize);
}

void CPrintTvw::printNodeLine(const QString& text)
{
    // The printer breaks pages only at the end of its printable area, which
    // lies below the footer: the last lines of a full page would be printed
    // over it. A line that would reach into the footer is sent to the end of
    // the printable area instead, where it cannot fit, so that the printer
    // begins the next page with it.
    const double y = m_printer.CurrentY();
    if (m_printFooter && y > 0 && y + m_printer.TextHeight(text) > m_footerY)
        m_printer.setCurrentY(std::max(y, m_printer.printableHeight()));
    m_printer.printLine(text);
}

bool CPrintTvw::printBranch(TreeSource::Node start)
{
    const TreeSource& tree = *tvwToPrint;
    // Each open level waits on this list, not on the call stack, so neither a
    // deep tree nor a long run of siblings can exhaust the stack. The back of
    // the list is the level being printed.
    std::vector<Branch> open{{start, 0, 0, 0, 0}};
    while (!open.empty()) {
        Branch& branch = open.back();
        if (!branch.descendantsDone) {
            branch.descendantsDone = true;
            branch.pageAtNode = m_printer.Page();
            if (const TreeSource::Node child = tree.firstChild(branch.node)) {
                drawDrop(branch.textX + kChildOffset);
                drawStub();
                const int x = wholeTwips(m_printer.CurrentX());
                Branch first{child, branch.level + 1, x, x - kPieceLength,
                             wholeTwips(m_printer.CurrentY()) - kPieceLength};
                printNodeLine(tree.text(child));
                if (m_printer.failed())
                    return false;
                if (m_printer.Page() != branch.pageAtNode) {
                    printPageFooter();
                    first.trunkTop = 0;
                }
                open.push_back(first);
                continue;
            }
        }

        const TreeSource::Node sibling = tree.nextSibling(branch.node);
        if (!sibling || (branch.level == 0 && m_printStyle == 2)) {
            open.pop_back();
            continue;
        }
        if (branch.level != 0) {
            drawDrop(branch.trunkX);
            drawTrunk(branch.trunkX, m_printer.Page() == branch.pageAtNode ? branch.trunkTop : 0);
            drawStub();
        }
        const int pageBeforeLine = m_printer.Page();
        branch.node = sibling;
        branch.textX = wholeTwips(m_printer.CurrentX());
        printNodeLine(tree.text(sibling));
        if (m_printer.failed())
            return false;
        if (m_printer.Page() != branch.pageAtNode)
            branch.trunkTop = 0;
        if (m_printer.Page() != pageBeforeLine)
            printPageFooter();
        branch.descendantsDone = false;
    }
    return true;
}

void CPrintTvw::drawDrop(int distance)
{
    const double x = m_printer.CurrentX() + distance;
    const double y = m_printer.CurrentY();
    if (m_connectorStyle == 1) {
        m_printer.line(x, y, x, y + kPieceLength);
    } else if (m_connectorStyle == 2) {
        m_printer.setCurrentX(x);
        m_printer.setCurrentY(y + kPieceLength);
    }
}

void CPrintTvw::drawStub()
{
    const double x = m_printer.CurrentX() + kPieceLength;
    if (m_connectorStyle == 1)
        m_printer.lineTo(x, m_printer.CurrentY());
    else if (m_connectorStyle == 2)
        m_printer.setCurrentX(x);
}

void CPrintTvw::drawTrunk(int x, int top)
{
    if (m_connectorStyle == 1)
        m_printer.line(x, top, x, m_printer.CurrentY());
}

} // namespace orvandel

// File > Print > Tree View and List View: the main window's tree through
// the tree printer, on the default printer, or into a PDF file when there
// is no printer.

#include "app/DiskTree.h"
#include "app/Prompter.h"
#include "app/frmMain.h"
#include "print/CPrintTvw.h"
#include "print/PrintCommandSettings.h"
#include "print/SystemPrinter.h"
#include "print/TreeWidgetSource.h"

#include <QDir>
#include <QLabel>

namespace orvandel {

namespace {

constexpr int kTreeConnectors = 1;
constexpr int kFlatList = 3;

} // namespace

void frmMain::printTree(int connectorStyle, const QString& statusText)
{
    Label2->setText(statusText);
    // The printout shows every entry of the loaded disk, opened or not.
    makeAllNodes();
    TreeWidgetSource tree(*cds);
    auto print = [&](Printer& printer) {
        CPrintTvw job(printer);
        applyPrintCommandSettings(job, connectorStyle);
        job.tvwToPrint = &tree;
        job.showMessage = [this](const QString& text) { m_prompter->inform(this, text, Prompter::Icon::Exclamation); };
        return job.PrintTvw();
    };

    QString problem;
    {
        SystemPrinter printer;
        const PrintOutcome outcome = print(printer);
        if (outcome != PrintOutcome::PrinterFailed)
            return;
        problem = printer.errorString();
    }

    // Ending quietly here would let the user believe the tree was printed.
    if (!m_prompter->askYesNo(this, QStringLiteral("%1\r\nSave the document as a PDF file instead?").arg(problem),
                              Prompter::Icon::Exclamation)) {
        Label2->setText(QStringLiteral("Not printed: %1").arg(problem));
        return;
    }
    const QString path = m_prompter->askSaveFile(this, QStringLiteral("Save as PDF"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) {
        Label2->setText(QStringLiteral("Not printed: %1").arg(problem));
        return;
    }
    SystemPrinter pdf(SystemPrinter::PdfFile{path});
    if (print(pdf) == PrintOutcome::Printed)
        Label2->setText(QStringLiteral("Saved as PDF: %1").arg(QDir::toNativeSeparators(path)));
    else
        Label2->setText(QStringLiteral("Not saved: %1").arg(pdf.errorString()));
}

void frmMain::mnuPrintTree_Click()
{
    printTree(kTreeConnectors, QStringLiteral("Printing Tree View..."));
}

void frmMain::mnuPrintList_Click()
{
    printTree(kFlatList, QStringLiteral("Printing List View..."));
}

} // namespace orvandel

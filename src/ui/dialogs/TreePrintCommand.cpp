/*
 * Prints a tree view through the system printer, and if that printer fails, offers to save the
 * same tree as a PDF file. The MakePrinter factory makes both printers: an empty path asks for the
 * system printer, and a path asks for a PDF file. print returns an empty string when printing did
 * not fail, and otherwise a message saying what was or was not done.
 */
#include "ui/dialogs/TreePrintCommand.h"

#include "core/tree/CPrintTvw.h"
#include "core/tree/PrintCommandSettings.h"
#include "ui/kit/Prompter.h"
#include "ui/kit/SystemPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvandel {

// Turns a disk label into a file name: control characters and characters forbidden in file names
// become '_', and trailing dots go. For example, "Backup: 2/3." becomes "Backup_ 2_3.pdf". A label
// left empty falls back to "Orvandel".
QString pdfFileNameFor(const QString& label)
{
    QString name = label.trimmed();
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Orvandel");
    return name + QStringLiteral(".pdf");
}

TreePrintCommand::TreePrintCommand(Prompter& prompter, QWidget* parent, MakePrinter makePrinter)
    : m_prompter(prompter), m_parent(parent), m_makePrinter(std::move(makePrinter))
{
    // Without a factory, the system printer and the PDF printer both come from SystemPrinter.
    if (!m_makePrinter)
        m_makePrinter = [](const QString& pdfPath) -> std::unique_ptr<Printer> {
            if (pdfPath.isEmpty())
                return std::make_unique<SystemPrinter>();
            return std::make_unique<SystemPrinter>(SystemPrinter::PdfFile{pdfPath});
        };
}

PrintOutcome TreePrintCommand::printOn(Printer& printer, TreeSource& tree, int connectorStyle)
{
    // The job prints the given tree with the configured connector style, and its messages go to
    // the user through the prompter.
    CPrintTvw job(printer);
    applyPrintCommandSettings(job, connectorStyle);
    job.tvwToPrint = &tree;
    job.showMessage = [this](const QString& text) { m_prompter.inform(m_parent, text, Prompter::Icon::Exclamation); };
    return job.PrintTvw();
}

QString TreePrintCommand::print(TreeSource& tree, int connectorStyle, const QString& diskLabel)
{
    QString problem;
    {
        // The printer goes before anything is asked: a document it still
        // holds open is cancelled then.
        const std::unique_ptr<Printer> printer = m_makePrinter(QString());
        // Any outcome other than PrinterFailed ends here with an empty result.
        if (printOn(*printer, tree, connectorStyle) != PrintOutcome::PrinterFailed)
            return {};
        // The error text is read inside the block, while the printer still exists.
        problem = printer->errorString();
    }

    // Ending quietly here would let the user believe the tree was printed.
    const QString notPrinted =
        QCoreApplication::translate("TreePrintCommand", "Not printed: %1").arg(problem);
    // Declining the PDF returns the printer's problem as a "Not printed" message.
    if (!m_prompter.askYesNo(
            m_parent,
            QCoreApplication::translate("TreePrintCommand", "%1\r\nSave the document as a PDF file instead?")
                .arg(problem),
            Prompter::Icon::Exclamation))
        return notPrinted;
    // The chooser opens in the documents folder, with a name made from the disk label.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path =
        m_prompter.askSaveFileAt(m_parent, QCoreApplication::translate("TreePrintCommand", "Save as PDF"),
                                 QCoreApplication::translate("TreePrintCommand", "PDF (*.pdf)"),
                                 QDir(documents).filePath(pdfFileNameFor(diskLabel)));
    // Cancelling the chooser counts as not printed.
    if (path.isEmpty())
        return notPrinted;
    // The test ignores case, so "Tree.PDF" is kept as it is, while "Tree" becomes "Tree.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
        // The chooser only asked about the name as typed.
        if (QFileInfo::exists(path) &&
            !m_prompter.askYesNo(m_parent,
                                 QCoreApplication::translate(
                                     "TreePrintCommand", "%1 already exists.\r\nDo you want to replace it?")
                                     .arg(QDir::toNativeSeparators(path)),
                                 Prompter::Icon::Exclamation))
            return notPrinted;
    }
    const std::unique_ptr<Printer> pdf = m_makePrinter(path);
    // Only Printed counts as saved; every other outcome reports the PDF printer's error text.
    if (printOn(*pdf, tree, connectorStyle) == PrintOutcome::Printed)
        return QCoreApplication::translate("TreePrintCommand", "Saved as PDF: %1")
            .arg(QDir::toNativeSeparators(path));
    return QCoreApplication::translate("TreePrintCommand", "Not saved: %1").arg(pdf->errorString());
}

} // namespace orvandel

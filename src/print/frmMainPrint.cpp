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
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

namespace orvandel {

namespace {

constexpr int kTreeConnectors = 1;
constexpr int kFlatList = 3;

// The window's tree as the printer sees it, counted as empty while it holds
// no entry of a disk: a list of disk names alone is not worth a printout.
class EntryTreeSource final : public TreeSource {
public:
    EntryTreeSource(const TreeSource& tree, bool holdsEntries) : m_tree(tree), m_holdsEntries(holdsEntries) {}

    bool hasNodes() const override { return m_holdsEntries && m_tree.hasNodes(); }
    Node firstNode() const override { return m_tree.firstNode(); }
    Node selectedNode() const override { return m_tree.selectedNode(); }
    QString text(Node node) const override { return m_tree.text(node); }
    Node firstChild(Node node) const override { return m_tree.firstChild(node); }
    Node nextSibling(Node node) const override { return m_tree.nextSibling(node); }

private:
    const TreeSource& m_tree;
    bool m_holdsEntries;
};

// A file name made from a disk's label: characters that no file name may
// hold on either desktop become "_".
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

} // namespace

void frmMain::printTree(int connectorStyle, const QString& statusText)
{
    m_statusLine->setText(statusText);
    // The printout shows every entry of the loaded disk, opened or not.
    makeAllNodes();
    const TreeWidgetSource widgetTree(*m_diskTree);
    EntryTreeSource tree(widgetTree, !m_loaded.entries().empty());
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
        m_statusLine->setText(QStringLiteral("Not printed: %1").arg(problem));
        return;
    }
    QString label = m_loaded.text();
    if (m_conn)
        if (const auto labels = m_conn->labels(m_loaded.key()))
            label = labels->first.isEmpty() ? labels->second : labels->first;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = m_prompter->askSaveFileAt(this, QStringLiteral("Save as PDF"), QStringLiteral("PDF (*.pdf)"),
                                             QDir(documents).filePath(pdfFileNameFor(label)));
    if (path.isEmpty()) {
        m_statusLine->setText(QStringLiteral("Not printed: %1").arg(problem));
        return;
    }
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
        // The chooser only asked about the name as typed.
        if (QFileInfo::exists(path) &&
            !m_prompter->askYesNo(this, QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                                            .arg(QDir::toNativeSeparators(path)),
                                  Prompter::Icon::Exclamation)) {
            m_statusLine->setText(QStringLiteral("Not printed: %1").arg(problem));
            return;
        }
    }
    SystemPrinter pdf(SystemPrinter::PdfFile{path});
    if (print(pdf) == PrintOutcome::Printed)
        m_statusLine->setText(QStringLiteral("Saved as PDF: %1").arg(QDir::toNativeSeparators(path)));
    else
        m_statusLine->setText(QStringLiteral("Not saved: %1").arg(pdf.errorString()));
}

void frmMain::printTreeView()
{
    printTree(kTreeConnectors, QStringLiteral("Printing Tree View..."));
}

void frmMain::printListView()
{
    printTree(kFlatList, QStringLiteral("Printing List View..."));
}

} // namespace orvandel

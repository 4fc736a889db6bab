#pragma once

#include "core/tree/CPrintTvw.h"
#include "core/tree/Printer.h"
#include "core/tree/TreeSource.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace orvandel {

class Prompter;

// File > Print's connector styles: Tree View (an outline) and List View (a flat list).
inline constexpr int kTreeConnectors = 1;
inline constexpr int kFlatList = 3;

// A file name for the PDF of a disk's tree, made from the disk's label:
// characters that no file name may hold on either desktop become "_".
QString pdfFileNameFor(const QString& label);

// A tree as the printer sees it, counted as empty while it holds no entry of
// a disk: a list of disk names alone is not worth a printout.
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

// Prints a tree on the default printer; when that fails, offers to save it
// as a PDF file instead, named after the disk, in the documents folder.
class TreePrintCommand {
public:
    // The printer for a PDF file at pdfPath; an empty path means the default printer.
    using MakePrinter = std::function<std::unique_ptr<Printer>(const QString& pdfPath)>;

    TreePrintCommand(Prompter& prompter, QWidget* parent, MakePrinter makePrinter = {});

    // The status line's text afterwards: empty when the tree went to the
    // printer (or there was nothing to print), otherwise where it was saved
    // or why it was not printed.
    QString print(TreeSource& tree, int connectorStyle, const QString& diskLabel);

private:
    PrintOutcome printOn(Printer& printer, TreeSource& tree, int connectorStyle);

    Prompter& m_prompter;
    QWidget* m_parent;
    MakePrinter m_makePrinter;
};

} // namespace orvandel

// File > Print on a disk read from a real folder: the printout is read from
// the catalogue folder by folder, yet must lay out exactly what the window's
// tree holds when every folder in it is opened.

#include "ui/models/DiskTree.h"
#include "core/insides/InsideWalk.h"
#include "core/tasks/DiskScan.h"
#include "core/tree/RecordingPrinter.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/dialogs/TreePrintCommand.h"
#include "ui/main/frmMain.h"
#include "ui/models/TreeWidgetSource.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using namespace orvandel;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

// A recording printer whose output outlives it: the print command drops its
// printer when the job ends.
class KeptPrinter final : public RecordingPrinter {
public:
    explicit KeptPrinter(std::vector<std::string>& kept) : m_kept(kept) {}
    ~KeptPrinter() override
    {
        m_kept.clear();
        for (const Output& output : outputs())
            m_kept.push_back(describe(output));
    }

private:
    static std::string describe(const Output& output)
    {
        if (const auto* text = std::get_if<PrintedText>(&output))
            return QStringLiteral("text p%1 (%2, %3) %4pt%5 %6%7")
                .arg(text->page)
                .arg(text->x)
                .arg(text->y)
                .arg(text->fontSize)
                .arg(text->bold ? QStringLiteral(" bold") : QString())
                .arg(text->text)
                .arg(text->endsLine ? QStringLiteral(" /") : QString())
                .toStdString();
        if (const auto* line = std::get_if<DrawnLine>(&output))
            return QStringLiteral("line p%1 (%2, %3)-(%4, %5) w%6")
                .arg(line->page)
                .arg(line->x1)
                .arg(line->y1)
                .arg(line->x2)
                .arg(line->y2)
                .arg(line->width)
                .toStdString();
        return "end of document, pages " + std::to_string(std::get<EndedDocument>(output).pages);
    }

    std::vector<std::string>& m_kept;
};

bool makeFile(const QString& path)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write("x") == 1;
}

bool makeZip(const QString& path, const QStringList& members)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"),
                                                        QStringLiteral("import sys, zipfile\n"
                                                                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                                       "    for m in sys.argv[2:]: z.writestr(m, 'text')\n"),
                                                        path} +
                                                members);
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// Opens every node of the tree, as a user clicking each folder open would.
void openEveryFolder(QTreeWidget& tree)
{
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        pending.push_back(tree.topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        node->setExpanded(true);
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
}

} // namespace

// Printing a disk made a node for every one of its entries before the first
// line was printed, so a disk of millions of entries was held whole; it must
// print what the fully opened tree shows without making a node.
TEST(PrintStream, PrintsTheFullyOpenedTreeWithoutMakingItsNodes)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    QString deep = root;
    for (int level = 1; level <= 12; ++level)
        deep += QStringLiteral("Tiefe %1 ü/").arg(level);
    QStringList files{QStringLiteral("Ärger/señal.txt"), QStringLiteral("Ärger/B.txt"), QStringLiteral("Ärger/a.txt"),
                      QStringLiteral("Ärger/A.TXT"),     QStringLiteral("写真/ноты/Ωmega.txt"),
                      QStringLiteral("a b.txt"),         QStringLiteral("a/x.txt"),
                      QStringLiteral("Zebra.txt")};
    // A long run of siblings, so that the printout crosses pages.
    for (int i = 0; i < 130; ++i)
        files << QStringLiteral("Viele/Datei %1.txt").arg(i, 3, 10, QLatin1Char('0'));
    for (const QString& name : files)
        ASSERT_TRUE(makeFile(root + name)) << name.toStdString();
    ASSERT_TRUE(makeFile(deep + QStringLiteral("Boden.txt")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("leer/auch leer")));
    ASSERT_TRUE(makeZip(root + QStringLiteral("Backup/2014.zip"),
                        {QStringLiteral("docs/report.doc"), QStringLiteral("docs/Über/plan.txt"),
                         QStringLiteral("liesmich.txt")}));

    TempCatalogue temp;
    temp.addDisk(1, QStringLiteral("VOL_A"), QStringLiteral("Erste"), {file(QStringLiteral("\\nie gezeigt.txt"), 3)});
    const auto cdid = storeDisk(temp.catalogue(), 12, QStringLiteral("DISK"), QStringLiteral("Sicherung"));
    ASSERT_TRUE(cdid);
    scanIntoCatalogue(temp.catalogue(), *cdid, withInsides(directoryWalkSource(root), root, InsideOptions()),
                      [](const QString&) {});
    temp.addDisk(30, QStringLiteral("VOL_Z"), {});
    temp.close();

    std::vector<std::string> printed;
    RecordingPrompter prompter;
    frmMain window({.archivePath = temp.path(),
                    .prompter = &prompter,
                    .makePrinter = [&printed](const QString&) { return std::make_unique<KeptPrinter>(printed); }});
    DiskTree& tree = *window.diskTree();
    QTreeWidgetItem* disk = tree.node(*cdid);
    ASSERT_NE(disk, nullptr);
    window.onTreeMousePress(Qt::LeftButton, tree.visualItemRect(disk).center());
    const int nodesShown = tree.nodeCount();

    std::vector<std::string> printedTree;
    std::vector<std::string> printedList;
    window.printTreeAction()->trigger();
    printedTree = printed;
    EXPECT_EQ(window.statusLine()->text(), QStringLiteral("Printing Tree View..."));
    window.printListAction()->trigger();
    printedList = printed;
    EXPECT_EQ(tree.nodeCount(), nodesShown) << "printing made nodes";

    // The same printout from the window's own tree once every folder is open.
    openEveryFolder(tree);
    ASSERT_NE(tree.node(*cdid + QStringLiteral("\\Backup\\2014.zip\\docs\\Über\\plan.txt")), nullptr);
    ASSERT_NE(tree.node(*cdid + deep.mid(root.size() - 1).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                        QStringLiteral("Boden.txt")),
              nullptr);
    ASSERT_NE(tree.node(*cdid + QStringLiteral("\\leer\\auch leer")), nullptr);
    const TreeWidgetSource widgetTree(tree);
    EntryTreeSource opened(widgetTree, true);
    TreePrintCommand command(prompter, nullptr,
                             [&printed](const QString&) { return std::make_unique<KeptPrinter>(printed); });
    for (const auto& [style, streamed] : {std::pair{kTreeConnectors, printedTree}, std::pair{kFlatList, printedList}}) {
        EXPECT_EQ(command.print(opened, style, QStringLiteral("Sicherung")), QString());
        EXPECT_EQ(streamed, printed) << "connector style " << style;
    }
    // A disk not loaded prints as its line alone, and the long folder crosses pages.
    const auto has = [&](const char* text) {
        for (const std::string& line : printedTree)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Erste [1]"));
    EXPECT_FALSE(has("nie gezeigt.txt"));
    EXPECT_TRUE(has("Datei 129.txt"));
    EXPECT_TRUE(has("text p3 ")) << "at least three pages";
    EXPECT_TRUE(prompter.shown.empty());
}

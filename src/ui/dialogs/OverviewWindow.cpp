/*
 * Builds the dialog for a disk overview or the whole catalogue's overview. The disk constructor
 * keeps the DiskOverview and its tree, either given or built from its rows, and passes true to
 * build. The catalogue constructor passes false. build always lays out the totals text and kind
 * bars. With a treemap it adds an Up button, a place label, the TreemapView and a hover label, and
 * wires the view's signals. showFolder keeps the place label and the Up button in step with the
 * folder the view has open.
 */
#include "ui/dialogs/OverviewWindow.h"

#include "core/text/SaturatingSum.h"
#include "core/text/SizeText.h"
#include "ui/dialogs/OverviewWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvandel {

namespace {

QString sizeLine(std::int64_t bytes, const QLocale& locale)
{
    // For a total at its saturation ceiling, the exact byte count is left out and only the total
    // size text is shown.
    if (isSaturated(bytes))
        return QCoreApplication::translate("orvandel::OverviewWindow", "Size: %1").arg(totalSizeText(bytes, locale));
    return QCoreApplication::translate("orvandel::OverviewWindow", "Size: %1 (%2 bytes)")
        .arg(sizeText(static_cast<double>(bytes), locale), locale.toString(bytes));
}

// oneDisk leaves out the disk count and the disk label after each of the largest files.
QString totalsText(const OverviewTotals& totals, bool oneDisk)
{
    const QLocale locale;
    QStringList lines;
    if (!oneDisk)
        lines << QCoreApplication::translate("orvandel::OverviewWindow", "Disks: %1")
                     .arg(locale.toString(totals.disks));
    lines << QCoreApplication::translate("orvandel::OverviewWindow", "Files: %1")
                 .arg(locale.toString(totals.files))
          << QCoreApplication::translate("orvandel::OverviewWindow", "Folders: %1")
                 .arg(locale.toString(totals.folders))
          << sizeLine(totals.bytes, locale);
    // One inside file gets its own wording; more use the %Ln plural, which needs the count as an
    // int.
    if (totals.insideFiles == 1) {
        lines << QCoreApplication::translate("orvandel::OverviewWindow", "1 file inside archives");
    } else if (totals.insideFiles > 1) {
        const int inside = static_cast<int>(totals.insideFiles);
        lines << QCoreApplication::translate("orvandel::OverviewWindow", "%Ln files inside archives", nullptr, inside);
    }
    // Oldest is shown only together with newest, both when newest is set.
    if (!totals.newest.isEmpty())
        lines << QCoreApplication::translate("orvandel::OverviewWindow", "Newest: %1").arg(totals.newest)
              << QCoreApplication::translate("orvandel::OverviewWindow", "Oldest: %1").arg(totals.oldest);
    if (!totals.largest.empty()) {
        lines << QCoreApplication::translate("orvandel::OverviewWindow", "Largest files:");
        for (const OverviewTotals::Largest& largest : totals.largest) {
            QString line = QStringLiteral("    %1  %2").arg(sizeText(static_cast<double>(largest.entry.size)),
                                                          largest.entry.fullPath);
            if (!oneDisk)
                line += QStringLiteral("  (%1)").arg(largest.diskLabel);
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

OverviewWindow::OverviewWindow(DiskOverview overview, QWidget* parent)
    : QDialog(parent), m_overview(std::move(overview))
{
    setObjectName(QStringLiteral("frmDiskOverview"));
    // When a custom label exists the title shows it first, with the disk's label in parentheses,
    // for example "Photos (DISK01)".
    QString name = m_overview.disk.label;
    if (!m_overview.disk.customLabel.isEmpty())
        name = QStringLiteral("%1 (%2)").arg(m_overview.disk.customLabel, name);
    setWindowTitle(tr("Disk Overview: %1").arg(name));
    // The tree is set before build runs, since build hands m_tree.get() to the treemap. m_tree
    // holds the tree for the dialog's lifetime, as the view requires.
    m_tree = m_overview.tree ? m_overview.tree : std::make_shared<const OverviewTree>(name, m_overview.rows);
    build(m_overview.totals, true);
}

OverviewWindow::OverviewWindow(const OverviewTotals& totals, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCatalogueOverview"));
    setWindowTitle(tr("Catalogue Overview"));
    // Here m_tree stays null and build stops before it would use it.
    build(totals, false);
}

void OverviewWindow::build(const OverviewTotals& totals, bool withTreemap)
{
    // The dialog deletes itself when closed, so whoever opens it must not keep a pointer to it
    // past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_totals = new QLabel(totalsText(totals, withTreemap), this);
    m_totals->setObjectName(QStringLiteral("lblTotals"));
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_totals->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_bars = new KindBars(this);
    m_bars->setTotals(totals);
    // The totals text and the bars share the width in a 2 to 3 ratio.
    top->addWidget(m_totals, 2);
    top->addWidget(m_bars, 3, Qt::AlignTop);
    layout->addLayout(top);

    // In the catalogue overview, m_up, m_place, m_treemap and m_hover stay null, and their getters
    // return null.
    if (!withTreemap)
        return;
    auto* bar = new QHBoxLayout;
    m_up = new QPushButton(tr("Up"), this);
    m_up->setObjectName(QStringLiteral("cmdUp"));
    m_place = new QLabel(this);
    m_place->setObjectName(QStringLiteral("lblPlace"));
    bar->addWidget(m_up);
    bar->addWidget(m_place, 1);
    layout->addLayout(bar);

    m_treemap = new TreemapView(this);
    m_treemap->setTree(m_tree.get());
    layout->addWidget(m_treemap, 1);
    m_hover = new QLabel(this);
    m_hover->setObjectName(QStringLiteral("lblHover"));
    layout->addWidget(m_hover);

    connect(m_up, &QPushButton::clicked, m_treemap, &TreemapView::goUp);
    connect(m_treemap, &TreemapView::folderOpened, this, &OverviewWindow::showFolder);
    connect(m_treemap, &TreemapView::hovered, m_hover, &QLabel::setText);
    connect(m_treemap, &TreemapView::fileClicked, this,
            [this](const QString& path) { Q_EMIT revealRequested(m_overview.disk.cdid.text(), path); });
    // setTree emits no folderOpened, so the place label and Up button are set here for the root.
    showFolder(0);
    resize(760, 620);
}

void OverviewWindow::showFolder(int node)
{
    const OverviewTree::Node& folder = m_tree->node(node);
    // The root shows its name rather than a path, and Up is disabled there because goUp would do
    // nothing.
    m_up->setEnabled(node > 0);
    m_place->setText(QStringLiteral("%1  %2")
                         .arg(node == 0 ? folder.name : folder.fullPath, totalSizeText(folder.bytes)));
}

} // namespace orvandel

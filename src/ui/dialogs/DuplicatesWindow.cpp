/*
 * Shows duplicate files as a three-level tree: one line per group, one line per copy under it, and
 * one line per other name of a copy's file under that copy. setGroups keeps the groups in m_groups
 * and builds every line. Each copy line and name line records its group index, copy index and, for
 * a name, its 1-based name index in item data. choose reads those indices back, checks them
 * against m_groups and emits copyChosen with a key made from the disk's cdid text and the full
 * path, plus the hit's information text.
 */
#include "ui/dialogs/DuplicatesWindow.h"

#include "core/catalogue/NameSearch.h"
#include "core/text/SaturatingSum.h"
#include "core/tree/EntryTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvandel {

namespace {

// Where a copy line keeps the position of its group and of itself, and a
// line of another name of a copy's file which of its names it shows (from 1).
constexpr int kGroupRole = Qt::UserRole;
constexpr int kCopyRole = Qt::UserRole + 1;
// A copy line never sets this role, so choose reads 0 from it and takes the copy itself; a name
// line stores n + 1 so that 0 stays free for that case.
constexpr int kNameRole = Qt::UserRole + 2;

// Keeps everything before the last backslash and prefixes "X:". For example, "\Docs\a.txt" gives
// last = 5 and "X:\Docs". A path whose only backslash is at position 0, or that has none, gives
// "X:\".
QString folderOf(const QString& fullPath)
{
    const qsizetype last = fullPath.lastIndexOf(QLatin1Char('\\'));
    return last > 0 ? QStringLiteral("X:") + fullPath.left(last) : QStringLiteral("X:\\");
}

} // namespace

DuplicatesWindow::DuplicatesWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDuplicates"));
    setWindowTitle(tr("Find Duplicates"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("DuplicatesSummary"));
    layout->addWidget(m_summary);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("DuplicateGroups"));
    m_list->setHeaderLabels({tr("Name / Disk"), tr("Folder"), tr("Size"), tr("Copies"), tr("Wasted"), tr("Match")});
    m_list->setUniformRowHeights(true);
    // Name and folder get the room; the three figures stay in sight.
    for (const auto& [column, width] : {std::pair{0, 180}, std::pair{1, 170}, std::pair{2, 85}, std::pair{3, 55}})
        m_list->header()->resizeSection(column, width);
    m_list->setAccessibleName(tr("Duplicate files"));
    layout->addWidget(m_list);
    // A click and an activation (double-click or Enter) both go to choose, so the keyboard reaches
    // the same result as the mouse.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { choose(item); });
}

// The groups are moved into m_groups and the indices stored in the lines point into that vector.
// They stay valid only until the next call replaces it.
void DuplicatesWindow::setGroups(std::vector<DuplicateGroup> groups)
{
    m_groups = std::move(groups);
    // The old lines hold indices into the groups just replaced, so they are dropped before any new
    // line is built.
    m_list->clear();
    std::int64_t wasted = 0;
    QList<QTreeWidgetItem*> lines;
    lines.reserve(static_cast<qsizetype>(m_groups.size()));
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const DuplicateGroup& group = m_groups[g];
        // The wasted bytes of all groups are summed with addSaturated rather than +, and the total
        // feeds the summary text.
        wasted = addSaturated(wasted, group.wastedBytes());
        // A group line gets no data roles, so choose ignores clicks on it. Its second column stays
        // empty because the copies have different folders.
        auto* line = new QTreeWidgetItem({group.name, QString(), sizeText(static_cast<double>(group.size)),
                                          QString::number(group.copies.size()),
                                          totalSizeText(group.wastedBytes()),
                                          group.match == DuplicateGroup::Match::SameContent
                                              ? tr("same content")
                                              : tr("name and size only")});
        for (std::size_t c = 0; c < group.copies.size(); ++c) {
            const SearchHit& copy = group.copies[c];
            // The user's own label for the disk wins over the disk's label when it is set.
            const QString disk = copy.disk.customLabel.isEmpty() ? copy.disk.label : copy.disk.customLabel;
            auto* copyLine = new QTreeWidgetItem(line, {disk, folderOf(copy.entry.fullPath)});
            copyLine->setData(0, kGroupRole, static_cast<qulonglong>(g));
            copyLine->setData(0, kCopyRole, static_cast<qulonglong>(c));
            copyLine->setToolTip(1, copy.entry.fullPath);
            // Another name of the same file is no copy: it shows under the
            // copy it names, never counted.
            const std::vector<SearchHit>& names = group.otherNamesOf(c);
            for (std::size_t n = 0; n < names.size(); ++n) {
                const QString& path = names[n].entry.fullPath;
                auto* nameLine = new QTreeWidgetItem(
                    copyLine, {tr("same file, also named %1").arg(names[n].entry.name), folderOf(path)});
                nameLine->setData(0, kGroupRole, static_cast<qulonglong>(g));
                nameLine->setData(0, kCopyRole, static_cast<qulonglong>(c));
                nameLine->setData(0, kNameRole, static_cast<qulonglong>(n + 1));
                nameLine->setToolTip(1, path);
            }
        }
        lines.append(line);
    }
    // All group lines go into the list in one call, after every child line has been built.
    m_list->addTopLevelItems(lines);
    // There are three wordings: no groups, exactly one group, and the %n plural form for more than
    // one. All but the first quote the wasted total.
    m_summary->setText(m_groups.empty()
                           ? tr("No duplicate files.")
                       : m_groups.size() == 1
                           ? tr("1 group of duplicate files; the copies beyond the first take %1.")
                                 .arg(totalSizeText(wasted))
                           : tr("%n groups of duplicate files; the copies beyond the first take %1.", nullptr,
                                static_cast<int>(m_groups.size()))
                                 .arg(totalSizeText(wasted)));
}

void DuplicatesWindow::choose(QTreeWidgetItem* item)
{
    // Group lines carry no group role, and a null item can come from the signals.
    if (!item || !item->data(0, kGroupRole).isValid())
        return;
    const auto g = item->data(0, kGroupRole).toULongLong();
    const auto c = item->data(0, kCopyRole).toULongLong();
    // These checks keep an index that no longer fits the current groups from reaching into
    // m_groups.
    if (g >= m_groups.size() || c >= m_groups[g].copies.size())
        return;
    const auto n = item->data(0, kNameRole).toULongLong();
    const std::vector<SearchHit>& names = m_groups[g].otherNamesOf(c);
    // n counts from 1, so it may equal names.size(). With two names, n can be 1 or 2, 3 is
    // rejected, and 0 means the copy itself.
    if (n > names.size())
        return;
    const SearchHit& copy = n == 0 ? m_groups[g].copies[c] : names[n - 1];
    // The key is the cdid text and the full path joined with nothing between them.
    emit copyChosen(copy.disk.cdid.text() + copy.entry.fullPath, searchInformationText(copy));
}

} // namespace orvandel

/*
 * Fills a dialog that lists the damaged files of one verification and turns a click or activation
 * on a line into an entryChosen signal. setFiles keeps the rows in m_rows and stores each line's
 * index into that vector under kRowRole; choose reads the index back, so the list and m_rows must
 * change together, which setFiles ensures by clearing and refilling both. Lines whose row has no
 * catalogue entry are ignored when chosen.
 */
#include "ui/dialogs/VerificationWindow.h"

#include "core/catalogue/NameSearch.h"
#include "core/tree/EntryTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvandel {

namespace {

// The item data role under which each line holds its index into m_rows.
constexpr int kRowRole = Qt::UserRole;

} // namespace

VerificationWindow::VerificationWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVerification"));
    setWindowTitle(tr("Damaged Files"));
    resize(640, 360);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("VerificationSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("DamagedFiles"));
    m_list->setHeaderLabels({tr("State"), tr("Byte Offset"), tr("Path")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->resizeSection(0, 90);
    m_list->header()->resizeSection(1, 100);
    m_list->setAccessibleName(tr("Damaged files"));
    layout->addWidget(m_list);
    // A single click and an activation both lead to choose, so mouse and keyboard users reveal an
    // entry the same way.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { choose(item); });
}

void VerificationWindow::setFiles(const QString& diskText, const QString& verification, std::vector<DamagedRow> rows)
{
    // The rows are replaced before the lines are built, so every index stored below refers to this
    // vector.
    m_rows = std::move(rows);
    m_list->clear();
    const QLocale locale;
    QList<QTreeWidgetItem*> lines;
    lines.reserve(static_cast<qsizetype>(m_rows.size()));
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const DamagedFile& file = m_rows[i].file;
        // Only an unreadable file shows a byte offset, formatted by the locale (1234567 reads
        // "1,234,567" in an English locale); other states leave the column blank.
        const QString offset = file.state == FileState::Unreadable
                                   ? locale.toString(static_cast<qlonglong>(file.offset))
                                   : QString();
        auto* line = new QTreeWidgetItem({fileStateName(file.state), offset, file.fullPath});
        // The line keeps an index rather than a pointer, so choose can check it against m_rows'
        // size.
        line->setData(0, kRowRole, static_cast<qulonglong>(i));
        line->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        lines << line;
    }
    m_list->addTopLevelItems(lines);
    // An empty verification text means the disk was never verified; with no rows the summary adds
    // a second line saying every file was intact.
    const QString heading = verification.isEmpty() ? tr("%1 was never verified.").arg(diskText)
                                                   : diskText + QStringLiteral(": ") + verification;
    m_summary->setText(m_rows.empty() ? heading + QLatin1Char('\n') + tr("Every file was found intact.") : heading);
}

void VerificationWindow::choose(QTreeWidgetItem* item)
{
    // A line without a stored index emits nothing.
    if (!item || !item->data(0, kRowRole).isValid())
        return;
    const auto row = item->data(0, kRowRole).toULongLong();
    // An index past the end, or a row without an entry (a new file), emits nothing.
    if (row >= m_rows.size() || !m_rows[row].entry)
        return;
    const SearchHit& hit = *m_rows[row].entry;
    // The key joins the disk's cdid text directly to the entry's full path, with no separator
    // added here.
    emit entryChosen(hit.disk.cdid.text() + hit.entry.fullPath, searchInformationText(hit));
}

} // namespace orvandel

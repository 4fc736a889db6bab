#pragma once

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/ChecksumTables.h"
#include "core/catalogue/NameSearch.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvandel {

// One damaged file of a verification, with its entry when the catalogue
// holds one (a new file has none).
struct DamagedRow {
    DamagedFile file;
    std::optional<SearchHit> entry;
};

// The files a disk's last verification did not find intact: one line per
// file (state, byte offset of an unreadable one, path). Choosing a file
// that has an entry asks the main window to reveal it in the tree.
class VerificationWindow : public QDialog {
    Q_OBJECT
public:
    explicit VerificationWindow(QWidget* parent = nullptr);

    void setFiles(const QString& diskText, const QString& verification, std::vector<DamagedRow> rows);
    QTreeWidget* fileList() const { return m_list; }
    QLabel* summary() const { return m_summary; }

signals:
    // key leads to the entry's node in the tree; informationText describes it.
    void entryChosen(const QString& key, const QString& informationText);

private:
    void choose(QTreeWidgetItem* item);

    QLabel* m_summary = nullptr;
    QTreeWidget* m_list = nullptr;
    std::vector<DamagedRow> m_rows;
};

} // namespace orvandel

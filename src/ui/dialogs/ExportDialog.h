#pragma once

#include "core/export/Exporter.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

namespace orvandel {

// File > Export...: what to export (the selected disk, every disk, the
// search results) and in which format. A choice that has nothing behind it
// (no disk selected, no search term) is disabled.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // diskCdid: the selected disk, empty when none; searchTerm: the search
    // box's term, empty when it holds none to search with.
    ExportDialog(const QString& diskCdid, const QString& diskName, const QString& searchTerm,
                 QWidget* parent = nullptr);

    ExportScope scope() const;
    ExportOptions options() const;

    QRadioButton* diskChoice() const { return m_disk; }
    QRadioButton* allChoice() const { return m_all; }
    QRadioButton* searchChoice() const { return m_search; }
    QComboBox* formatBox() const { return m_format; }
    QCheckBox* byteOrderMarkBox() const { return m_byteOrderMark; }

private:
    QString m_cdid;
    QString m_term;
    QRadioButton* m_disk = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_search = nullptr;
    QComboBox* m_format = nullptr;
    QCheckBox* m_byteOrderMark = nullptr;
};

} // namespace orvandel

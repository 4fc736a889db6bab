/*
 * A modal choice of what to export and in which format. The constructor builds three radio choices
 * and disables any choice with nothing behind it. It checks the disk choice when a disk is given,
 * otherwise "Every disk". After the dialog closes, scope() turns the checked choice into an
 * ExportScope using the cdid and term kept from construction, and options() reads the format and
 * byte order mark.
 */
#include "ui/dialogs/ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvandel {

ExportDialog::ExportDialog(const QString& diskCdid, const QString& diskName, const QString& searchTerm,
                           QWidget* parent)
    : QDialog(parent), m_cdid(diskCdid), m_term(searchTerm)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(tr("Export"));

    auto* what = new QGroupBox(tr("Export"), this);
    // With no disk, the choice still appears but is disabled, and the check below falls on "Every
    // disk" instead.
    m_disk = new QRadioButton(diskCdid.isEmpty() ? tr("The selected disk (none is selected)")
                                                 : tr("The disk %1").arg(diskName),
                              what);
    m_disk->setObjectName(QStringLiteral("optDisk"));
    m_all = new QRadioButton(tr("Every disk"), what);
    m_all->setObjectName(QStringLiteral("optAll"));
    m_search = new QRadioButton(searchTerm.isEmpty() ? tr("The search results (no search term)")
                                                     : tr("The search results for \"%1\"").arg(searchTerm),
                                what);
    m_search->setObjectName(QStringLiteral("optSearch"));
    m_disk->setEnabled(!diskCdid.isEmpty());
    // The search choice is never checked at the start, even when a term is present.
    m_search->setEnabled(!searchTerm.isEmpty());
    (diskCdid.isEmpty() ? m_all : m_disk)->setChecked(true);
    auto* whatLayout = new QVBoxLayout(what);
    whatLayout->addWidget(m_disk);
    whatLayout->addWidget(m_all);
    whatLayout->addWidget(m_search);

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("cboFormat"));
    // Each item keeps its ExportFormat as int data, so options() reads the format back from the
    // item rather than from its position in the list.
    m_format->addItem(tr("CSV (spreadsheets)"), static_cast<int>(ExportFormat::Csv));
    m_format->addItem(tr("JSON (scripts)"), static_cast<int>(ExportFormat::Json));
    m_format->addItem(tr("HTML (one page for a web browser)"), static_cast<int>(ExportFormat::Html));
    m_byteOrderMark = new QCheckBox(tr("Start with a byte order mark (for spreadsheet programs)"), this);
    m_byteOrderMark->setObjectName(QStringLiteral("chkBom"));
    // The byte order mark applies only to CSV. The box starts enabled because the first item, CSV,
    // is selected when the dialog opens.
    connect(m_format, &QComboBox::currentIndexChanged, this,
            [this] { m_byteOrderMark->setEnabled(options().format == ExportFormat::Csv); });

    auto* form = new QFormLayout;
    form->addRow(tr("Format:"), m_format);
    form->addRow(QString(), m_byteOrderMark);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Export..."));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(what);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ExportScope ExportDialog::scope() const
{
    // Disabled choices can never be checked, so an empty cdid or term never reaches the returned
    // scope. If neither of the first two is checked, the result is all disks.
    if (m_disk->isChecked())
        return ExportScope::disk(m_cdid);
    if (m_search->isChecked())
        return ExportScope::search(m_term);
    return ExportScope::allDisks();
}

ExportOptions ExportDialog::options() const
{
    const auto format = static_cast<ExportFormat>(m_format->currentData().toInt());
    // A box left checked while a format other than CSV is selected still yields false here.
    return {format, format == ExportFormat::Csv && m_byteOrderMark->isChecked()};
}

} // namespace orvandel

#pragma once

#include "core/export/ExportWriter.h"
#include "core/export/IsoDate.h"

#include <QLocale>

#include <vector>

namespace orvandel {

// One self-contained HTML page in UTF-8: its style and its one script are
// inline and a content security policy forbids loading anything else. Each
// disk is a section with its labels, serial and totals (the volume's files
// and bytes, and apart from them the files inside archives), and its entries as
// a tree of closed <details> folders (a browser lays out only what is open,
// so a disk of 100,000 entries opens at once). Sizes are size texts; a date
// is shown as stored, with its ISO 8601 form in a <time> element. A
// filter box hides every entry whose name does not hold the typed text and
// opens the folders that hold one that does; printing opens every folder.
//
// Names are escaped for HTML, and every character that would act instead
// of being shown (controls, bidirectional overrides, line separators) is
// written as its UTF-8 bytes, each as "/" and two hex digits, as the CLI
// shows it (shownText()).
class HtmlWriter : public ExportWriter {
public:
    HtmlWriter(QIODevice& device, const QString& title, const QLocale& locale = QLocale());

    void beginDisk(const DiskRecord& disk, std::int64_t entryCount) override;
    bool wantsArchiveMembers() const override { return true; }
    void archiveMembers(QSet<std::int64_t> ids) override { m_members = std::move(ids); }
    void entry(const EntryRecord& entry) override;
    void endDisk() override;
    bool finish() override;

    // A text as the page shows it, before HTML escaping.
    static QString shownText(const QString& text);

private:
    void text(const QString& plain);
    void date(const QString& stored);

    QLocale m_locale;
    IsoDate m_dates;
    DiskRecord m_disk;
    QSet<std::int64_t> m_members;
    std::vector<EntryRecord> m_rows;
};

} // namespace orvandel

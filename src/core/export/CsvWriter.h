#pragma once

#include "core/export/ExportWriter.h"
#include "core/export/IsoDate.h"

namespace orvandel {

// RFC 4180 CSV in UTF-8: a header row, then one row per entry with the
// disk's label, custom label and serial, the entry's path, name, type
// ("file" or "directory"), size in bytes and date as ISO 8601. Rows end with
// CR LF; a field holding a comma, a double quote, CR or LF is quoted, its
// quotes doubled. Every other character (controls included) is written as
// it is, so a CSV reader gets back the exact text.
class CsvWriter : public ExportWriter {
public:
    CsvWriter(QIODevice& device, bool byteOrderMark, const QLocale& dateLocale = QLocale::system());

    void beginDisk(const DiskRecord& disk, std::int64_t entryCount) override;
    void entry(const EntryRecord& entry) override;
    void endDisk() override {}

private:
    void field(const QString& text);
    void field(const QByteArray& utf8);

    IsoDate m_dates;
    QByteArray m_diskFields; // the disk's three fields, each followed by its comma
};

} // namespace orvandel

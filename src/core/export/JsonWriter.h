#pragma once

#include "core/export/ExportWriter.h"
#include "core/export/IsoDate.h"

#include <QJsonObject>

#include <vector>

namespace orvandel {

// One JSON array holding one object per disk, in UTF-8. A disk object has
// the keys of `orvandel-cli --json list` (cdid, serial, label, customLabel,
// entries: the number of entries, complete) and "files": its entries, each
// with the keys of `orvandel-cli --json tree` (name, path, type, size, date
// as stored, isoDate as the CSV export gives it, depth) in the disk tree's order. Search results keep Find's order and
// carry no depth (they are not a tree). Written disk by disk, an entry to a
// line, so a large catalogue never sits in memory as one document.
class JsonWriter : public ExportWriter {
public:
    JsonWriter(QIODevice& device, bool treeOrder);

    void beginDisk(const DiskRecord& disk, std::int64_t entryCount) override;
    void entry(const EntryRecord& entry) override;
    void endDisk() override;
    bool finish() override;

    // The objects as the CLI writes them.
    static QJsonObject diskObject(const DiskRecord& disk, std::int64_t entryCount);
    // dates: the reader of the stored date, kept by the caller (it keeps what it has read).
    static QJsonObject entryObject(const EntryRecord& entry, IsoDate& dates);

private:
    void writeEntry(const EntryRecord& entry, int depth);

    IsoDate m_dates;
    bool m_treeOrder = true;
    bool m_firstDisk = true;
    bool m_firstEntry = true;
    std::vector<EntryRecord> m_rows; // the disk's rows, when they must be put in tree order
};

} // namespace orvandel

/*
 * Writes catalogue entries as CSV through ExportWriter, which gathers the bytes in a buffer and
 * passes them to the device on a flush. The constructor puts the header into the buffer, beginDisk
 * builds the disk's three fields once, and entry appends one row per entry with those fields in
 * front.
 */
#include "core/export/CsvWriter.h"

namespace orvandel {

bool ExportWriter::finish()
{
    flush();
    return !m_failed;
}

void ExportWriter::flush()
{
    // Once a write has come up short, later buffers are thrown away rather than written; the
    // buffer is cleared either way, so it never keeps growing.
    if (!m_buffer.isEmpty() && !m_failed && m_device.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

CsvWriter::CsvWriter(QIODevice& device, bool byteOrderMark, const QLocale& dateLocale)
    : ExportWriter(device), m_dates(dateLocale)
{
    if (byteOrderMark)
        buffer() += "\xEF\xBB\xBF";
    buffer() += "disk label,custom label,serial,path,name,type,size,date\r\n";
}

void CsvWriter::field(const QByteArray& utf8)
{
    QByteArray& out = buffer();
    bool quoted = false;
    for (const char c : utf8) {
        // Quoting is needed only for these four characters: a"b is written as "a""b", while ab is
        // written as it stands.
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void CsvWriter::field(const QString& text)
{
    field(text.toUtf8());
}

void CsvWriter::beginDisk(const DiskRecord& disk, std::int64_t)
{
    m_diskFields.clear();
    // field() writes into buffer(), so the pending output is swapped out while the disk's fields
    // are built in its place, then swapped back, leaving those fields in m_diskFields and the
    // output as it was.
    std::swap(m_diskFields, buffer());
    field(disk.label);
    buffer() += ',';
    field(disk.customLabel);
    buffer() += ',';
    buffer() += QByteArray::number(disk.serial);
    buffer() += ',';
    std::swap(m_diskFields, buffer());
}

void CsvWriter::entry(const EntryRecord& entry)
{
    QByteArray& out = buffer();
    out += m_diskFields;
    field(entry.fullPath);
    out += ',';
    field(entry.name);
    out += entry.type == EntryType::Directory ? ",directory," : ",file,";
    out += QByteArray::number(static_cast<qlonglong>(entry.size));
    out += ',';
    field(m_dates.convert(entry.date));
    out += "\r\n";
    flushIfLarge();
}

} // namespace orvandel

/*
 * Streams one JSON array of disk objects into the writer's buffer. The constructor opens the
 * array, beginDisk writes a disk's compact object without its closing brace and opens its "files"
 * array, entries follow one to a line, endDisk closes both, and finish closes the outer array
 * before the base class finishes. In tree order a disk's entries wait in m_rows until endDisk,
 * where ExportTree orders them and each is written with its depth; otherwise each is written as it
 * arrives, with no depth key. m_firstDisk and m_firstEntry decide whether a separating comma comes
 * first.
 */
#include "core/export/JsonWriter.h"

#include "core/export/ExportTree.h"

#include <QJsonDocument>

namespace orvandel {

JsonWriter::JsonWriter(QIODevice& device, bool treeOrder) : ExportWriter(device), m_treeOrder(treeOrder)
{
    buffer() += '[';
}

QJsonObject JsonWriter::diskObject(const DiskRecord& disk, std::int64_t entryCount)
{
    return QJsonObject{
        {QStringLiteral("cdid"), disk.cdid.text()},
        {QStringLiteral("serial"), disk.serial},
        {QStringLiteral("label"), disk.label},
        {QStringLiteral("customLabel"), disk.customLabel},
        {QStringLiteral("entries"), static_cast<qint64>(entryCount)},
        {QStringLiteral("complete"), disk.complete},
    };
}

QJsonObject JsonWriter::entryObject(const EntryRecord& entry, IsoDate& dates)
{
    return QJsonObject{
        {QStringLiteral("name"), entry.name},
        {QStringLiteral("path"), entry.fullPath},
        {QStringLiteral("type"),
         entry.type == EntryType::Directory ? QStringLiteral("directory") : QStringLiteral("file")},
        {QStringLiteral("size"), static_cast<qint64>(entry.size)},
        {QStringLiteral("date"), entry.date},
        // The stored text is the locale's and leaves out the time at midnight;
        // a reader gets every row's date in one form here.
        {QStringLiteral("isoDate"), dates.convert(entry.date)},
    };
}

void JsonWriter::beginDisk(const DiskRecord& disk, std::int64_t entryCount)
{
    QByteArray head = QJsonDocument(diskObject(disk, entryCount)).toJson(QJsonDocument::Compact);
    head.chop(1); // the closing brace: "files" follows
    buffer() += m_firstDisk ? "\n" : ",\n";
    buffer() += head;
    buffer() += ",\"files\":[";
    m_firstDisk = false;
    // Reset for each disk, so every "files" array starts without a comma.
    m_firstEntry = true;
    m_rows.clear();
    // Only tree order stores rows; a search's rows go straight out.
    if (m_treeOrder)
        m_rows.reserve(static_cast<std::size_t>(entryCount));
}

void JsonWriter::writeEntry(const EntryRecord& entry, int depth)
{
    QJsonObject object = entryObject(entry, m_dates);
    // A depth of -1 means Find's order, which has no tree, so the key is left out.
    if (depth >= 0)
        object.insert(QStringLiteral("depth"), depth);
    buffer() += m_firstEntry ? "\n" : ",\n";
    buffer() += QJsonDocument(object).toJson(QJsonDocument::Compact);
    m_firstEntry = false;
    flushIfLarge();
}

void JsonWriter::entry(const EntryRecord& entry)
{
    if (m_treeOrder)
        m_rows.push_back(entry);
    else
        writeEntry(entry, -1);
}

void JsonWriter::endDisk()
{
    if (m_treeOrder) {
        const ExportTree tree(m_rows);
        // line.row indexes m_rows, so the rows must stay whole until every line is written;
        // clearing them afterwards leaves the next disk an empty list.
        for (const ExportTree::Line& line : tree.lines())
            writeEntry(m_rows[static_cast<std::size_t>(line.row)], line.depth);
        m_rows.clear();
    }
    // Closes the "files" array and the disk object whose brace beginDisk chopped.
    buffer() += "]}";
}

bool JsonWriter::finish()
{
    // With no disk at all the output is "[\n]\n", still a valid empty array.
    buffer() += "\n]\n";
    return ExportWriter::finish();
}

} // namespace orvandel

#include "support/TempCatalogue.h"
#include "core/catalogue/EntryWriter.h"

#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/InsideRecords.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orvandel::testing {

TempCatalogue::TempCatalogue() : m_directoryPath(m_directory.path())
{
    QString error;
    m_catalogue = Catalogue::openOrCreate(path(), QString(), &error);
    if (!m_catalogue)
        ADD_FAILURE() << error.toStdString();
}

QString TempCatalogue::path() const
{
    return archivePathFor(m_directoryPath);
}

QString TempCatalogue::addDisk(std::int32_t serial, const QString& label, const QString& customLabel,
                               const std::vector<NewEntry>& entries)
{
    const auto cdid = m_catalogue->addDisk(serial, label, customLabel);
    if (!cdid) {
        ADD_FAILURE() << "disk not stored: " << m_catalogue->lastError().toStdString();
        return {};
    }
    auto writer = EntryWriter::forDisk(*m_catalogue, *cdid);
    for (const NewEntry& entry : entries)
        EXPECT_TRUE(writer->add(entry)) << writer->lastError().toStdString();
    EXPECT_TRUE(writer->commit());
    return cdid->text();
}

bool damageAPageOfFiles(const QString& path)
{
    std::int64_t page = 0;
    std::int64_t pageSize = 0;
    {
        Database db;
        if (!db.open(path, SQLITE_OPEN_READONLY))
            return false;
        Statement leaf = db.prepare("SELECT pageno FROM dbstat WHERE name = 'Files' AND pagetype = 'leaf' "
                                    "ORDER BY pageno DESC LIMIT 1");
        Statement size = db.prepare("PRAGMA page_size");
        if (leaf.step() != SQLITE_ROW || size.step() != SQLITE_ROW)
            return false;
        page = leaf.int64(0);
        pageSize = size.int64(0);
    }
    QFile file(path);
    if (page < 2 || !file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize))
        return false;
    // An unknown page type and a nonsense cell count.
    return file.write(QByteArray(16, static_cast<char>(0x7F))) == 16;
}

static QString nameOf(const QString& fullPath)
{
    return fullPath.mid(fullPath.lastIndexOf(QLatin1Char('\\')) + 1);
}

NewEntry file(const QString& fullPath, std::int64_t size, const QString& date)
{
    return NewEntry{nameOf(fullPath), date, fullPath, EntryType::File, size};
}

NewEntry directory(const QString& fullPath, const QString& date)
{
    return NewEntry{nameOf(fullPath), date, fullPath, EntryType::Directory, 0};
}

NewEntry listedArchive(const QString& fullPath, std::int64_t size)
{
    NewEntry entry = file(fullPath, size);
    auto inside = std::make_shared<EntryInside>();
    inside->listedArchive = true;
    entry.inside = std::move(inside);
    return entry;
}

NewEntry member(const QString& archivePath, const QString& fullPath, std::int64_t size)
{
    NewEntry entry = file(fullPath, size);
    auto inside = std::make_shared<EntryInside>();
    inside->archivePath = archivePath;
    entry.inside = std::move(inside);
    return entry;
}

NewEntry memberFolder(const QString& archivePath, const QString& fullPath)
{
    NewEntry entry = member(archivePath, fullPath, 0);
    entry.type = EntryType::Directory;
    return entry;
}

} // namespace orvandel::testing

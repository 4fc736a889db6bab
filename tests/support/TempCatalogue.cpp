#include "support/TempCatalogue.h"

#include "archive/CatalogueLocation.h"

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
    auto writer = m_catalogue->entryWriter(*cdid);
    for (const NewEntry& entry : entries)
        EXPECT_TRUE(writer->add(entry)) << writer->lastError().toStdString();
    EXPECT_TRUE(writer->commit());
    return *cdid;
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

} // namespace orvandel::testing

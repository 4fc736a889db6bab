#pragma once

#include "core/catalogue/Catalogue.h"

#include <QTemporaryDir>

#include <memory>

namespace orvandel::testing {

// A fresh, empty catalogue file in its own temporary directory.
class TempCatalogue {
public:
    TempCatalogue();

    const QString& directory() const { return m_directoryPath; }
    QString path() const;
    Catalogue& catalogue() { return *m_catalogue; }
    // Adds a disk and its entries in one go; returns its CDID.
    QString addDisk(std::int32_t serial, const QString& label, const QString& customLabel,
                    const std::vector<NewEntry>& entries = {});
    // Closes the connection (tests that inspect or damage the file).
    void close() { m_catalogue.reset(); }

private:
    QTemporaryDir m_directory;
    QString m_directoryPath;
    std::unique_ptr<Catalogue> m_catalogue;
};

// Scribbles over one leaf page of the Files table of a closed catalogue,
// leaving the file's header and schema readable: the catalogue opens, but
// its check finds the damage. False when no such page was found.
bool damageAPageOfFiles(const QString& path);

NewEntry file(const QString& fullPath, std::int64_t size, const QString& date = QStringLiteral("1/2/2003"));
NewEntry directory(const QString& fullPath, const QString& date = QStringLiteral("1/2/2003"));
// An archive whose members follow, and a member (file or folder) of the
// archive at archivePath, as the walk stores them.
NewEntry listedArchive(const QString& fullPath, std::int64_t size);
NewEntry member(const QString& archivePath, const QString& fullPath, std::int64_t size);
NewEntry memberFolder(const QString& archivePath, const QString& fullPath);

} // namespace orvandel::testing

#include "core/catalogue/OtherCatalogueFile.h"

#include "core/catalogue/SchemaLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/statvfs.h>

namespace orvandel {

namespace {

bool onReadOnlyFileSystem(const QString& path)
{
    struct statvfs volume {};
    return ::statvfs(QFile::encodeName(path).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

bool openConnection(const QString& path, Database& other, QString* why)
{
    if (!other.open(path, SQLITE_OPEN_READWRITE)) {
        *why = other.errorMessage();
        return false;
    }
    // Nobody can write a file on a read-only file system: read as it
    // stands, the engine needs no journal files beside it, which it could
    // not make there.
    if (sqlite3_db_readonly(other.handle(), "main") == 1 && onReadOnlyFileSystem(path)) {
        const QString immutable = QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()) +
                                  QStringLiteral("?immutable=1");
        if (!other.open(immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
            *why = other.errorMessage();
            return false;
        }
    }
    if (!readOnlyAndDistrusted(other, kLongestForeignValue)) {
        *why = other.errorMessage();
        return false;
    }
    sqlite3_busy_timeout(other.handle(), kBusyTimeoutMs);
    return true;
}

} // namespace

bool openOtherCatalogue(const QString& path, Database& other, QString* why)
{
    if (!openConnection(path, other, why))
        return false;
    // The transaction holds from the first read, the schema's, to the merge's end.
    if (!beginReading(other)) {
        *why = other.errorMessage();
        return false;
    }
    if (!schemaIsReadable(other)) {
        *why = QStringLiteral("it is not a catalogue (%1).").arg(other.errorMessage());
        return false;
    }
    return true;
}

} // namespace orvandel

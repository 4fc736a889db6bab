#include "core/catalogue/CatalogueBackup.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/CatalogueRows.h"
#include "core/catalogue/SchemaLayout.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

namespace orvandel {

bool compactInto(Catalogue& catalogue, const QString& destination)
{
    if (QFileInfo::exists(destination))
        return false;
    Statement vacuum = CatalogueConnection::of(catalogue).prepare("VACUUM INTO ?");
    if (!vacuum.isValid())
        return false;
    vacuum.bind(1, destination);
    return vacuum.run();
}

namespace {

// Runs a backup to its end in one step, so the source is read in one read
// transaction (a consistent snapshot whatever other programs write
// meanwhile) and the destination is written in one transaction. A lock held
// by another program is waited for as long as any statement waits.
bool runBackup(sqlite3* destination, sqlite3* source, QString* why)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        *why = engineReason(sqlite3_extended_errcode(destination), QString::fromUtf8(sqlite3_errmsg(destination)));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        return true;
    *why = engineReason(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return false;
}

} // namespace

bool snapshotInto(Catalogue& catalogue, const QString& destination, QString* why)
{
    QFile::remove(destination);
    bool copied = false;
    {
        Database target;
        if (!target.open(destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
            *why = target.errorMessage();
        else
            copied = runBackup(target.handle(), CatalogueConnection::of(catalogue).handle(), why);
    }
    if (!copied) {
        QFile::remove(destination);
        QFile::remove(destination + QStringLiteral("-journal"));
    }
    return copied;
}

bool compactInPlace(Catalogue& catalogue, QString* why)
{
    Database& db = CatalogueConnection::of(catalogue);
    // VACUUM rewrites the file in one write transaction: other programs'
    // writes wait for it (or fail as locked) and their readers keep their
    // snapshot, so nobody ever sees a half-compacted catalogue.
    if (!db.exec("VACUUM")) {
        *why = engineReason(db.errorCode(), db.errorMessage());
        return false;
    }
    // Folding the journal in is what gives the space back; a reader that
    // holds it open only postpones that.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    Statement check = db.prepare("PRAGMA quick_check");
    if (!check.isValid() || check.step() != SQLITE_ROW || check.text(0) != QLatin1String("ok")) {
        *why = QStringLiteral("the compacted catalogue fails its check");
        return false;
    }
    return true;
}

bool replaceContentsWith(Catalogue& catalogue, const QString& source, QString* why)
{
    Database from;
    if (!from.open(source, SQLITE_OPEN_READONLY)) {
        *why = from.errorMessage();
        return false;
    }
    return runBackup(CatalogueConnection::of(catalogue).handle(), from.handle(), why);
}

int pageSize(Catalogue& catalogue)
{
    Statement query = CatalogueConnection::of(catalogue).prepare("PRAGMA page_size");
    return query.isValid() && query.step() == SQLITE_ROW ? static_cast<int>(query.int64(0)) : 0;
}

} // namespace orvandel

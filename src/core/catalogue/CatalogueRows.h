#pragma once

#include "core/catalogue/Records.h"
#include "core/catalogue/Sqlite.h"

#include <QString>

// Row reading shared by the catalogue's pieces; not for use outside core/catalogue.

namespace orvandel {

// An entry read from columns ID, CDID, Name, Date, FullPath, Type, Size.
EntryRecord readEntry(const Statement& row);

// A disk read from the columns CDID, CDSerial, CDLabel, CustomLable,
// Complete, from first on.
DiskRecord readDisk(const Statement& row, int first);

// Keeps one read transaction open over many statements: each statement on
// its own takes and drops the file's lock and checks whether the file
// changed meanwhile, which costs more than looking up a row. A savepoint
// also nests inside a transaction the connection already has open.
class ReadScope {
public:
    explicit ReadScope(Database& db) : m_db(db), m_open(db.exec("SAVEPOINT reading")) {}
    ~ReadScope()
    {
        if (m_open)
            m_db.exec("RELEASE reading");
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    Database& m_db;
    bool m_open;
};

// What an engine's result code means for the user, in words that fit
// after "cannot be used:"; the engine's own message for any other code.
QString engineReason(int code, const QString& engineMessage);

} // namespace orvandel

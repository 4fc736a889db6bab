/*
 * Generates a large synthetic catalogue straight through SQLite, together with a text list of the
 * same entries as slash paths. Rows are generated into a fixed buffer of Row records. The flush
 * lambda binds that buffer to one prepared 100-row INSERT, or, for a shorter tail, to a one-row
 * INSERT. One CDs row is inserted per disk, and its rowid becomes the CDID of that disk's files,
 * so the buffer is flushed before the next disk changes it. Transactions are cut every 200,000
 * rows, and the path list is written out in chunks of about 4 MiB.
 */
#include "BigCatalogue.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/Sqlite.h"

#include <QFile>

#include <cstdio>
#include <string>

namespace orvandel::bench {

namespace {

// Name stems are picked by the global row number modulo kWordCount, so kWordCount has to equal the
// number of words here.
const char* const kWords[] = {"Urlaub", "Ärzte",  "photo",   "música", "Report", "Übersicht", "backup",
                              "Данные", "track",  "Konzert", "Garten", "Hafen",  "Zeitung",   "Vogel",
                              "Schule", "Brücke", "Winter",  "Sommer", "Feier",  "Kinder"};
constexpr int kWordCount = 20;
const char* const kExtensions[] = {"jpg", "mp3", "txt", "pdf", "flac", "doc", "png", "avi"};
constexpr int kFilesPerFolder = 50;
constexpr int kRowsPerStatement = 100;
constexpr int kRowsPerTransaction = 200000;

// One buffered Files row. Its strings are bound with SQLITE_STATIC, so they must stay unchanged
// until flush has stepped the statement.
struct Row {
    std::string name;
    std::string fullPath;
    std::string date;
    int type = 1;
    long long size = 0;
};

bool exec(Database& db, const char* sql, QString* error)
{
    if (db.exec(sql))
        return true;
    *error = db.errorMessage();
    return false;
}

} // namespace

bool buildBigCatalogue(const QString& path, const QString& namesPath, BigCatalogueShape shape, QString* error)
{
    QFile::remove(path);
    if (!Catalogue::createEmpty(path, error))
        return false;
    QFile names(namesPath);
    if (!names.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = names.errorString();
        return false;
    }
    Database db;
    if (!db.open(path, SQLITE_OPEN_READWRITE)) {
        *error = db.errorMessage();
        return false;
    }
    // A scratch file for the benchmark: nothing has to survive a crash halfway.
    if (!exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144;", error))
        return false;

    // One statement with kRowsPerStatement groups of six placeholders, so its parameters run from
    // 1 to 600 and row i uses 6i+1 to 6i+6.
    std::string insertSql = "INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size) VALUES ";
    for (int i = 0; i < kRowsPerStatement; ++i)
        insertSql += i == 0 ? "(?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
    sqlite3* handle = db.handle();
    sqlite3_stmt* insertMany = nullptr;
    sqlite3_stmt* insertDisk = nullptr;
    if (sqlite3_prepare_v2(handle, insertSql.c_str(), -1, &insertMany, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(handle, "INSERT INTO CDs (CDSerial, CDLabel, CustomLable, Complete) VALUES (?, ?, '', 1)",
                           -1, &insertDisk, nullptr) != SQLITE_OK) {
        *error = db.errorMessage();
        sqlite3_finalize(insertMany);
        return false;
    }
    // The common exit once both statements exist. It keeps any error text already set, otherwise
    // takes the database's message, and then finalizes both statements.
    const auto finish = [&](bool ok) {
        if (!ok && error->isEmpty())
            *error = db.errorMessage();
        sqlite3_finalize(insertMany);
        sqlite3_finalize(insertDisk);
        return ok;
    };

    std::vector<Row> rows(kRowsPerStatement);
    int buffered = 0;
    long long inTransaction = 0;
    long long global = 0;
    std::string listBuffer;
    std::int64_t cdid = 0;
    // Writes the first count buffered rows under the current cdid. A full batch goes through
    // insertMany in one step. Any other count prepares a one-row statement, steps it once per row
    // and finalizes it. A count of zero returns true without touching the database.
    const auto flush = [&](int count) {
        if (count == 0)
            return true;
        sqlite3_stmt* statement = insertMany;
        sqlite3_stmt* single = nullptr;
        if (count != kRowsPerStatement) {
            if (sqlite3_prepare_v2(handle, "INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size) VALUES (?, ?, ?, ?, ?, ?)",
                                   -1, &single, nullptr) != SQLITE_OK)
                return false;
        }
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            sqlite3_stmt* target = single ? single : statement;
            // The row's first parameter index: 1 for the one-row statement, 6i+1 in the batch, so
            // row 2 starts at 13.
            const int first = single ? 1 : i * 6 + 1;
            const Row& row = rows[static_cast<std::size_t>(i)];
            sqlite3_bind_int64(target, first, cdid);
            sqlite3_bind_text(target, first + 1, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
            sqlite3_bind_text(target, first + 2, row.date.data(), static_cast<int>(row.date.size()), SQLITE_STATIC);
            sqlite3_bind_text(target, first + 3, row.fullPath.data(), static_cast<int>(row.fullPath.size()), SQLITE_STATIC);
            sqlite3_bind_int64(target, first + 4, row.type);
            sqlite3_bind_int64(target, first + 5, row.size);
            if (single) {
                ok = sqlite3_step(single) == SQLITE_DONE;
                sqlite3_reset(single);
            }
        }
        if (!single) {
            ok = sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
        sqlite3_finalize(single);
        return ok;
    };

    if (!exec(db, "BEGIN", error))
        return finish(false);
    char number[64];
    for (int d = 0; d < shape.disks; ++d) {
        const std::string label = "DISK_" + std::to_string(d);
        // Serials spread over the whole signed range, negative ones included.
        const auto serial = static_cast<std::int32_t>(static_cast<std::uint32_t>(d) * 2654435761u);
        // Example: disk 1 gives 2,654,435,761 as an unsigned product, which becomes -1,640,531,535
        // as int32.
        sqlite3_bind_int64(insertDisk, 1, serial);
        sqlite3_bind_text(insertDisk, 2, label.data(), static_cast<int>(label.size()), SQLITE_TRANSIENT);
        const bool added = sqlite3_step(insertDisk) == SQLITE_DONE;
        sqlite3_reset(insertDisk);
        if (!added)
            return finish(false);
        cdid = sqlite3_last_insert_rowid(handle);
        std::string folder;
        for (int e = 0; e < shape.entriesPerDisk; ++e, ++global) {
            Row& row = rows[static_cast<std::size_t>(buffered)];
            const char* word = kWords[global % kWordCount];
            // With kBigRareEvery at 20,000, this marks rows 10,001, 30,001 and so on, one in every
            // 20,000.
            const bool rare = global % kBigRareEvery == kBigRareEvery / 2 + 1;
            std::snprintf(number, sizeof number, "%lld", global);
            row.name.assign(word).append(" ").append(number);
            if (rare)
                row.name.append(" Quintessenz");
            std::snprintf(number, sizeof number, "14/03/2009 12:%02d:00", e % 60);
            row.date.assign(number);
            // Every 50th entry of a disk is a folder. Level runs from 0 to 3 and resets the path
            // at 0, so folders nest at most four deep: e = 0 gives "\Urlaub 0 folder" on disk 0, e
            // = 50 nests a second folder inside it, and e = 200 starts again at the top.
            if (e % kFilesPerFolder == 0) {
                const int level = (e / kFilesPerFolder) % 4;
                row.name.append(" folder");
                row.type = 0;
                row.size = 0;
                if (level == 0)
                    folder.clear();
                folder.append("\\").append(row.name);
                row.fullPath = folder;
            } else {
                // Files go into the latest folder. Row 1 becomes "Ärzte 1.mp3" with 100 + 7,919 =
                // 8,019 bytes, and row 7 gets 3,000,007 bytes.
                row.name.append(".").append(kExtensions[global % 8]);
                row.type = 1;
                // One file in a thousand is over a megabyte, as on real disks.
                row.size = global % 1000 == 7 ? 3000000 + global % 100000 : 100 + (global * 7919) % 900000;
                row.fullPath.assign(folder).append("\\").append(row.name);
            }
            // Each list line is "/DISK_n" plus the stored path with backslashes turned into
            // slashes, for example "/DISK_0/Urlaub 0 folder/Ärzte 1.mp3".
            listBuffer.append("/").append(label);
            for (const char c : row.fullPath)
                listBuffer.push_back(c == '\\' ? '/' : c);
            listBuffer.push_back('\n');
            if (++buffered == kRowsPerStatement) {
                if (!flush(buffered))
                    return finish(false);
                buffered = 0;
            }
            // 200,000 is a multiple of 100, so the buffer has just been flushed and this is
            // flush(0). If the two constants stop dividing evenly, it writes the partial batch
            // before the commit.
            if (++inTransaction == kRowsPerTransaction) {
                if (!flush(buffered) || !exec(db, "COMMIT; BEGIN", error))
                    return finish(false);
                buffered = 0;
                inTransaction = 0;
            }
            // The list is written out once more than 1 << 22 bytes (4 MiB) have gathered, which
            // bounds memory. The remainder goes out after the last COMMIT.
            if (listBuffer.size() > (1 << 22)) {
                if (names.write(listBuffer.data(), static_cast<qint64>(listBuffer.size())) !=
                    static_cast<qint64>(listBuffer.size())) {
                    *error = names.errorString();
                    return finish(false);
                }
                listBuffer.clear();
            }
        }
        // Flushes the disk's partial batch. 5,000 entries leave nothing to flush, while 5,030
        // would leave 30 rows for the one-row statement.
        if (!flush(buffered))
            return finish(false);
        buffered = 0;
    }
    if (!exec(db, "COMMIT", error))
        return finish(false);
    if (names.write(listBuffer.data(), static_cast<qint64>(listBuffer.size())) != static_cast<qint64>(listBuffer.size())) {
        *error = names.errorString();
        return finish(false);
    }
    names.close();
    // The name index from every row at once.
    if (!exec(db, "INSERT INTO FileNames (FileNames) VALUES ('rebuild')", error))
        return finish(false);
    return finish(true);
}

} // namespace orvandel::bench

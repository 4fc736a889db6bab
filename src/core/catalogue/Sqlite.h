#pragma once

#include <QByteArrayView>
#include <QString>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace orvandel {

// Thin owners of SQLite handles. They only free what they own and turn SQLite's
// text into QString; the catalogue decides what a failure means.

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(other.m_db) {}
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    void bind(int index, const QString& text);
    // Binds UTF-8 text the engine reads in place: the bytes must stay
    // unchanged until the statement is reset (run() resets it).
    void bindUtf8(int index, QByteArrayView utf8);
    void bind(int index, std::int64_t value);
    void bindNull(int index);

    // Advances to the next row. Returns SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Runs the statement to its end; true when it finished without error.
    bool run();
    void reset();

    std::int64_t int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
    // The column's storage class (SQLITE_INTEGER, SQLITE_TEXT, ...) and its
    // length in bytes as text, both read without converting the value.
    int type(int column) const { return sqlite3_column_type(m_stmt, column); }
    int bytes(int column) const { return sqlite3_column_bytes(m_stmt, column); }
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step or reset.
    QByteArrayView utf8(int column) const;
    // The handle itself, for calls this wrapper does not carry (copying a
    // column's value with its type to another statement).
    sqlite3_stmt* raw() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
};

// Appends text to out as UTF-8, byte for byte what QString::toUtf8() gives
// (a lone surrogate becomes "?"), without a buffer of its own: hot loops
// convert many texts into one reused buffer.
void appendUtf8(std::string& out, QStringView text);

// What kind of fault stopped a statement, so that a front can name the
// cause (a full disk is not a damaged file) and a script can tell a busy
// catalogue, worth another try, from one that cannot be written at all.
enum class StoreFailure {
    None,
    Busy,     // another program holds the catalogue's write lock
    Full,     // the disk (or the user's quota) is full
    ReadOnly, // the file, its folder or its medium cannot be written
    Damaged,  // not a catalogue, or damaged
    Other,
};

// Classifies an extended result code and the system's errno of the failed
// call (sqlite3_system_errno); an I/O error with ENOSPC is a full disk.
StoreFailure storeFailureOf(int extendedCode, int systemErrno);

class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file (never creates one unless flags ask for it).
    // On failure the handle stays closed and errorMessage() explains why.
    bool open(const QString& path, int flags);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one or more statements without parameters; only for fixed texts.
    // A "ROLLBACK" keeps the error that led to it: the engine has often
    // rolled back already (a full disk, say), and the rollback's own "no
    // transaction is active" would hide the cause.
    bool exec(const char* sql);
    Statement prepare(const char* sql) const { return Statement(m_db, sql); }

    // Treats the open file as written by someone else: SQL stored in it
    // (views, triggers, defaults) runs no function that is not harmless and
    // no view or trigger at all, nothing may change the file's layout, and
    // no text or blob longer than longestValue bytes is read or made.
    // False when the engine refuses a setting.
    bool distrustStoredSql(int longestValue);
    sqlite3* handle() const { return m_db; }
    int errorCode() const;
    QString errorMessage() const;
    // The kind of the last failure (see storeFailureOf).
    StoreFailure failure() const;

private:
    struct KeptError {
        int code = 0;
        int systemErrno = 0;
        QString message;
        int codeAfter = 0; // what the engine said after the rollback
        QString messageAfter;
    };
    // The error kept across a rollback, while the engine still says what
    // it said right after it.
    const KeptError* keptError() const;

    sqlite3* m_db = nullptr;
    QString m_openError;
    int m_openCode = SQLITE_OK;
    std::optional<KeptError> m_kept;
};

} // namespace orvandel

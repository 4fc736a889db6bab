/*
 * Wraps the SQLite C interface in two owners. Statement holds one prepared statement and finalizes
 * it on destruction or move-assignment; a failed prepare leaves it null, so step() then reports
 * SQLITE_MISUSE. Database holds one connection and remembers an open failure apart from it. When a
 * rollback follows a failure, Database keeps that failure so that errorCode(), errorMessage() and
 * failure() report the cause rather than the rollback's own result. appendUtf8 and storeFailureOf
 * serve callers that compare stored UTF-8 text or sort failures into kinds.
 */
#include "core/catalogue/Sqlite.h"

#include <cerrno>

namespace orvandel {

Statement::Statement(sqlite3* db, const char* sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        // A failed prepare may still leave a handle; finalizing frees it, and finalizing null does
        // nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = other.m_db;
    }
    return *this;
}

void Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when this returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindUtf8(int index, QByteArrayView utf8)
{
    // SQLITE_STATIC copies nothing: the caller's bytes must stay alive for as long as the
    // statement uses this binding.
    sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
}

void Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

int Statement::step()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    return sqlite3_step(m_stmt);
}

bool Statement::run()
{
    // Steps past any result rows until the statement ends, then resets it, so it can be bound and
    // run again at once.
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = step();
    const bool ok = rc == SQLITE_DONE;
    reset();
    return ok;
}

QByteArrayView Statement::utf8(int column) const
{
    // The view points into SQLite's own buffer and is valid only until the next step, reset or
    // finalize. The text is fetched before its byte count.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, column));
}

void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // Clearing sets every parameter to NULL, so each run must bind all of them again.
        sqlite3_clear_bindings(m_stmt);
    }
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

void appendUtf8(std::string& out, QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype length = text.size();
    const std::size_t before = out.size();
    // Three bytes per UTF-16 unit is the most any unit needs, since a surrogate pair is two units
    // that become four bytes. For example, U+00E9 becomes 0xC0|(0xE9>>6)=0xC3, then
    // 0x80|(0xE9&0x3F)=0xA9.
    out.resize(before + static_cast<std::size_t>(length) * 3);
    char* next = out.data() + before;
    for (qsizetype i = 0; i < length; ++i) {
        const char32_t unit = units[i];
        // A lone surrogate, or a high surrogate not followed by a low one, is written as '?'.
        if (unit < 0x80) {
            *next++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *next++ = static_cast<char>(0xC0 | (unit >> 6));
            *next++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            *next++ = static_cast<char>(0xE0 | (unit >> 12));
            *next++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Two units, four bytes: never more than three bytes per unit.
            const char32_t point = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
            *next++ = static_cast<char>(0xF0 | (point >> 18));
            *next++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            *next++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *next++ = static_cast<char>(0x80 | (point & 0x3F));
        } else {
            *next++ = '?';
        }
    }
    // Shrinks the string to the bytes actually written.
    out.resize(static_cast<std::size_t>(next - out.data()));
}

Database::~Database()
{
    close();
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

bool Database::open(const QString& path, int flags)
{
    close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    // A new connection starts with no kept cause.
    m_kept.reset();
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails. Its message and extended code are
        // taken from it when present, and it is closed either way.
        m_openCode = db ? sqlite3_extended_errcode(db) : rc;
        m_openError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return false;
    }
    m_openError.clear();
    m_openCode = SQLITE_OK;
    m_db = db;
    // With extended codes on, every code seen here is extended, and callers mask with 0xff to get
    // the primary one.
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

void Database::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

namespace {

bool isRollback(const char* sql)
{
    // Only a bare ROLLBACK, with or without a semicolon and surrounding space, counts; anything
    // else runs as an ordinary statement.
    const QByteArrayView text = QByteArrayView(sql).trimmed();
    return text == "ROLLBACK" || text == "ROLLBACK;";
}

} // namespace

bool Database::exec(const char* sql)
{
    if (!m_db)
        return false;
    if (!isRollback(sql)) {
        // Any other statement discards the kept cause.
        m_kept.reset();
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    std::optional<KeptError> cause;
    // Before the rollback runs, the connection's last error is the failure that led to it.
    const int before = sqlite3_extended_errcode(m_db);
    if (before != SQLITE_OK && before != SQLITE_ROW && before != SQLITE_DONE)
        cause = KeptError{before, sqlite3_system_errno(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), 0, {}};
    else if (m_kept)
        cause = m_kept; // a second rollback after the first keeps the same cause
    const bool ok = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // codeAfter and messageAfter record what the rollback left. keptError() returns the cause only
    // while the connection still shows exactly that, so any later statement that changes the error
    // hides it.
    m_kept = cause;
    if (m_kept) {
        m_kept->codeAfter = sqlite3_extended_errcode(m_db);
        m_kept->messageAfter = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    return ok;
}

const Database::KeptError* Database::keptError() const
{
    if (!m_db || !m_kept || sqlite3_extended_errcode(m_db) != m_kept->codeAfter ||
        QString::fromUtf8(sqlite3_errmsg(m_db)) != m_kept->messageAfter)
        return nullptr;
    return &*m_kept;
}

bool Database::distrustStoredSql(int longestValue)
{
    if (!m_db)
        return false;
    const auto set = [this](int option, int value) {
        int now = -1;
        // An option counts as set only when SQLite reports back the value asked for.
        return sqlite3_db_config(m_db, option, value, &now) == SQLITE_OK && now == value;
    };
    if (!set(SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0) || !set(SQLITE_DBCONFIG_DEFENSIVE, 1) ||
        !set(SQLITE_DBCONFIG_ENABLE_VIEW, 0) || !set(SQLITE_DBCONFIG_ENABLE_TRIGGER, 0))
        return false;
    // A negative value reads the limit without changing it. The readback confirms the new value
    // took effect, since SQLite lowers a value above its compiled maximum.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, longestValue);
    return sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, -1) == longestValue;
}

int Database::errorCode() const
{
    if (const KeptError* kept = keptError())
        return kept->code;
    // Without a connection, the open failure's code is returned, or SQLITE_CANTOPEN when none was
    // recorded.
    return m_db ? sqlite3_extended_errcode(m_db) : (m_openCode != SQLITE_OK ? m_openCode : SQLITE_CANTOPEN);
}

QString Database::errorMessage() const
{
    if (const KeptError* kept = keptError())
        return kept->message;
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_openError;
}

StoreFailure Database::failure() const
{
    if (const KeptError* kept = keptError())
        return storeFailureOf(kept->code, kept->systemErrno);
    return storeFailureOf(errorCode(), m_db ? sqlite3_system_errno(m_db) : 0);
}

StoreFailure storeFailureOf(int extendedCode, int systemErrno)
{
    // A full disk or exhausted quota wins over whatever code SQLite gave.
    if (systemErrno == ENOSPC || systemErrno == EDQUOT)
        return StoreFailure::Full;
    // Masking gives the primary code: SQLITE_IOERR_WRITE (778) & 0xff is 10, SQLITE_IOERR.
    switch (extendedCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return StoreFailure::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreFailure::Busy;
    case SQLITE_FULL:
        return StoreFailure::Full;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return StoreFailure::ReadOnly;
    case SQLITE_IOERR:
        // An I/O error is a read-only store when the system refused writing or access.
        return systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM ? StoreFailure::ReadOnly
                                                                                     : StoreFailure::Other;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return StoreFailure::Damaged;
    default:
        return StoreFailure::Other;
    }
}

} // namespace orvandel

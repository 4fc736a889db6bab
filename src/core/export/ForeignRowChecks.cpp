/*
 * Checks a row read from another catalogue file before a merge stores it. The constructor pairs
 * each copied column with this catalogue's column of the same name and notes where Name, FullPath,
 * Type and Size sit in the statement. fault then tests the current row column by column for
 * storage class, text length, UTF-8 and allowed values. Last come the rules that span columns: a
 * path that ends in the entry's name, and no size on a folder. The first problem found is the one
 * reported.
 */
#include "core/export/ForeignRowChecks.h"

#include "core/catalogue/Records.h"

#include <QUtf8StringView>

#include <algorithm>
#include <cstdint>

namespace orvandel {

namespace {

// Longer than any label a volume or a user gives a disk.
constexpr int kLongestLabel = 4096;
// A name of one entry: more than any file system or archive member name,
// even with every byte written as an escape.
constexpr int kLongestName = 65536;
// A stored date text longer than this many bytes is refused.
constexpr int kLongestDate = 256;

// FullPath gets the longest limit any foreign value may have; every text column not named here is
// held to the label limit.
int longestTextOf(const QString& column)
{
    if (column == QLatin1String("FullPath"))
        return kLongestForeignValue;
    if (column == QLatin1String("Name"))
        return kLongestName;
    if (column == QLatin1String("Date"))
        return kLongestDate;
    return kLongestLabel;
}

QString describedType(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return QStringLiteral("a number");
    case SQLITE_FLOAT:
        return QStringLiteral("a fraction");
    case SQLITE_TEXT:
        return QStringLiteral("text");
    case SQLITE_BLOB:
        return QStringLiteral("bytes");
    default:
        return QStringLiteral("empty");
    }
}

// sqlite3_column_text is called before sqlite3_column_bytes, so the length counted is that of the
// text form just fetched.
QByteArrayView utf8Of(sqlite3_stmt* row, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(row, column));
}

// A path as the walk writes it: "\" and a name, once per level.
bool isWellFormedPath(QByteArrayView path, QByteArrayView name)
{
    // Example: path "\a\b" with name "b" passes: it starts with a backslash, ends in the name, and
    // index 4 - 1 - 1 = 2 holds a backslash. "\ab" with name "b" fails at index 1, "\a\\b" fails
    // on the doubled separator, and "\a\" fails on its ending.
    if (!path.startsWith('\\') || path.endsWith('\\') || path.contains(QByteArrayView("\\\\", 2)))
        return false;
    return path.size() > name.size() && path.endsWith(name) && path[path.size() - name.size() - 1] == '\\';
}

} // namespace

ForeignRowCheck::ForeignRowCheck(const QStringList& copied, const std::vector<ColumnShape>& ours, int firstColumn)
{
    // Names match with letter case ignored, and a copied column that no shape names gets no check.
    // The statement index is firstColumn plus the column's place: with firstColumn 2 and copied
    // Name, Size, Name is column 2 and Size is column 3.
    for (qsizetype i = 0; i < copied.size(); ++i) {
        for (const ColumnShape& shape : ours) {
            if (shape.name.compare(copied[i], Qt::CaseInsensitive) != 0)
                continue;
            const int index = firstColumn + static_cast<int>(i);
            m_columns.push_back({index, shape, longestTextOf(shape.name)});
            if (shape.name == QLatin1String("Name"))
                m_name = index;
            else if (shape.name == QLatin1String("FullPath"))
                m_fullPath = index;
            else if (shape.name == QLatin1String("Type"))
                m_type = index;
            else if (shape.name == QLatin1String("Size"))
                m_size = index;
        }
    }
}

QString ForeignRowCheck::fault(sqlite3_stmt* row) const
{
    for (const Column& column : m_columns) {
        const QString& name = column.shape.name;
        const int type = sqlite3_column_type(row, column.index);
        // A NULL is accepted only where this catalogue's column allows it, and it then skips every
        // other test for that column.
        if (type == SQLITE_NULL) {
            if (column.shape.nullable)
                continue;
            return QStringLiteral("its %1 is empty.").arg(name);
        }
        if (column.shape.declaredType == QLatin1String("INTEGER") && type != SQLITE_INTEGER)
            return QStringLiteral("its %1 is %2, not a whole number.").arg(name, describedType(type));
        if (column.shape.declaredType == QLatin1String("TEXT")) {
            if (type != SQLITE_TEXT)
                return QStringLiteral("its %1 is %2, not text.").arg(name, describedType(type));
            const QByteArrayView text = utf8Of(row, column.index);
            if (text.size() > column.longestText)
                return QStringLiteral("its %1 is %2 bytes long, more than %3.").arg(name).arg(text.size()).arg(column.longestText);
            if (!QUtf8StringView(text.data(), text.size()).isValidUtf8())
                return QStringLiteral("its %1 is not text in UTF-8.").arg(name);
        } else if (type == SQLITE_BLOB) {
            // Any column declared with neither INTEGER nor TEXT takes every storage class except
            // bytes.
            return QStringLiteral("its %1 holds bytes, not %2.").arg(name, column.shape.declaredType.toLower());
        }
        // The value checks below apply only to integers.
        if (type != SQLITE_INTEGER)
            continue;
        const std::int64_t number = sqlite3_column_int64(row, column.index);
        // The serial must fit a signed 32-bit number and not be 0: 4294967295 is refused, while -1
        // passes.
        if (name == QLatin1String("CDSerial") && (number == 0 || number < INT32_MIN || number > INT32_MAX))
            return QStringLiteral("its serial %1 is not one a volume has (a non-zero 32-bit number).").arg(number);
        if (name == QLatin1String("Complete") && number != 0 && number != 1)
            return QStringLiteral("its Complete is %1, neither 0 nor 1.").arg(number);
        if (name == QLatin1String("Type") && number != static_cast<int>(EntryType::Directory) &&
            number != static_cast<int>(EntryType::File))
            return QStringLiteral("an entry has the unknown type %1.").arg(number);
        if (name == QLatin1String("Size") && number < 0)
            return QStringLiteral("an entry has the size %1.").arg(number);
    }
    // The path can be checked against the name only when both columns are copied. A shown value is
    // cut to its first 200 bytes so that the message stays readable.
    if (m_name >= 0 && m_fullPath >= 0) {
        const QByteArrayView name = utf8Of(row, m_name);
        if (name.isEmpty() || name.contains('\\') || name.contains('\0'))
            return QStringLiteral("an entry has the name \"%1\", which no entry can have.").arg(QString::fromUtf8(name.first(std::min<qsizetype>(name.size(), 200))));
        // Read after the name: a later read of a column may move the bytes of an earlier one.
        const QByteArrayView path = utf8Of(row, m_fullPath);
        if (!isWellFormedPath(path, utf8Of(row, m_name)))
            return QStringLiteral("the path \"%1\" is not a path of its entry.").arg(QString::fromUtf8(path.first(std::min<qsizetype>(path.size(), 200))));
    }
    // Type and Size are read as integers here; a folder with any non-zero size is refused.
    if (m_type >= 0 && m_size >= 0 && sqlite3_column_int64(row, m_type) == static_cast<int>(EntryType::Directory) &&
        sqlite3_column_int64(row, m_size) != 0)
        return QStringLiteral("a folder has the size %1.").arg(sqlite3_column_int64(row, m_size));
    // An empty text means the row can be stored.
    return {};
}

} // namespace orvandel

/*
 * Turns search-box text into a SearchQuery, and a SearchQuery into a catalogue filter plus a
 * per-entry test. parseSearchText takes text without '*', '?' or ':' as plain words; otherwise it
 * splits the text on spaces into words, wildcard patterns, exclusions (leading '-') and name:value
 * filters, and each filter is read by readFilter or readDetailFilter into lists and ranges. The
 * first problem stops parsing and is returned with its 1-based character position. CompiledQuery
 * builds m_filter (a name-index expression, type, sizes, chosen disks and media details) once, and
 * matches() then checks each hit against the name, extension, type, size, day and folder parts of
 * the query.
 */
#include "core/search/SearchQuery.h"

#include "core/catalogue/NameIndexPieces.h"
#include "core/catalogue/NameSearch.h"
#include "core/catalogue/Schema.h"
#include "core/search/SearchTerm.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace orvandel {

namespace {

constexpr char32_t kAnyRun = U'*';
constexpr char32_t kAnyOne = U'?';

bool hasWildcard(QStringView text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

// Folds whole code points rather than UTF-16 units, so a character outside the basic plane
// compares as one unit and matches one '?'. The reserve uses the UTF-16 length, which is never
// less than the number of code points.
std::u32string foldedCodePoints(QStringView text)
{
    std::u32string folded;
    folded.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t c : text.toUcs4())
        folded.push_back(QChar::toCaseFolded(c));
    return folded;
}

// Positions are 1-based: callers pass a token's start index plus one, and the same number goes
// both into the message and into the QueryError.
QueryError errorAt(qsizetype position, const QString& what)
{
    return {QCoreApplication::translate("SearchQuery", "At character %1 of the search term: %2")
                .arg(position)
                .arg(what),
            position};
}

// Functions, not constants: the text must follow the translator installed at
// start-up, after static initialisation.
QString sizeHelp() {
    return QCoreApplication::translate("SearchQuery", "write sizes as 700mb, >700mb, <=2gb or 1gb..4gb");
}

QString dateHelp() {
    return QCoreApplication::translate(
        "SearchQuery", "write dates as 2014, 2014-06, 2014-06-15, >2014-06 or 2014-06..2014-08");
}

} // namespace

// Up to 15 whole digits, up to 6 decimals and an optional unit, any letter case; units are powers
// of 1024, and a bare number or "b" means bytes. For example "1.5mb" gives 1.5 × 1024² = 1572864,
// and "2G" gives 2147483648; the result is rounded to the nearest byte.
std::optional<std::int64_t> readSizeAmount(const QString& text)
{
    static const QRegularExpression amount(QStringLiteral("^(\\d{1,15})(\\.\\d{1,6})?(b|k|kb|m|mb|g|gb|t|tb)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = amount.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString unit = match.captured(3).toLower();
    // Only the unit's first letter decides the power, so "k" and "kb" are the same; "b" or no unit
    // leaves power 0.
    int power = 0;
    if (unit.startsWith(QLatin1Char('k')))
        power = 1;
    else if (unit.startsWith(QLatin1Char('m')))
        power = 2;
    else if (unit.startsWith(QLatin1Char('g')))
        power = 3;
    else if (unit.startsWith(QLatin1Char('t')))
        power = 4;
    // Capture 2 keeps its dot, so joining the captures rebuilds the decimal text, e.g. "1" + ".5".
    const long double value =
        (match.captured(1) + match.captured(2)).toDouble() * std::pow(1024.0L, static_cast<long double>(power));
    // Far beyond any disk, and still clear of the limits of the arithmetic below.
    if (value > 4.0e18L)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(value));
}

namespace {

// Reads a range written as 700, >700, <=2 or 1..4, each amount through read;
// returns what is wrong, if anything, worded by bad.
template <typename Read, typename Bad>
std::optional<QString> readRange(const QString& value, Read read, Bad bad, std::int64_t& low, std::int64_t& high)
{
    // Either side of ".." may be empty, leaving the caller's starting low or high in place:
    // "..2gb" sets only high, "1gb.." only low. Only "..", with nothing on either side, is
    // rejected.
    if (const qsizetype dots = value.indexOf(QLatin1String("..")); dots >= 0) {
        const QString from = value.left(dots);
        const QString to = value.mid(dots + 2);
        if (from.isEmpty() && to.isEmpty())
            return bad(value);
        if (!from.isEmpty()) {
            const auto first = read(from);
            if (!first)
                return bad(from);
            low = *first;
        }
        if (!to.isEmpty()) {
            const auto last = read(to);
            if (!last)
                return bad(to);
            high = *last;
        }
        // Compares after both sides are read, including a starting value kept for an empty side;
        // "5..3" is rejected here.
        if (low > high)
            return QCoreApplication::translate("SearchQuery", "the range %1 ends before it begins")
                .arg(value);
        return std::nullopt;
    }
    QString operation;
    // Two-character operators come first: otherwise ">=5" would be taken as ">" with the rest
    // "=5", which no amount reader accepts.
    for (const char* known : {">=", "<=", ">", "<", "="}) {
        if (value.startsWith(QLatin1String(known))) {
            operation = QLatin1String(known);
            break;
        }
    }
    const QString rest = value.mid(operation.size());
    const auto amount = read(rest);
    if (!amount)
        return bad(rest.isEmpty() ? value : rest);
    // ">" and "<" exclude the amount itself by one unit: ">1k" gives low 1025 bytes and "<1k"
    // gives high 1023. No operator or "=" pins both ends to the amount.
    if (operation == QLatin1String(">"))
        low = *amount + 1;
    else if (operation == QLatin1String(">="))
        low = *amount;
    else if (operation == QLatin1String("<"))
        high = *amount - 1;
    else if (operation == QLatin1String("<="))
        high = *amount;
    else
        low = high = *amount;
    return std::nullopt;
}

std::optional<QString> readSize(const QString& value, SearchQuery::SizeRange& range)
{
    const auto bad = [&](const QString& part) {
        return QCoreApplication::translate("SearchQuery", "\"%1\" is not a size; %2").arg(part, sizeHelp());
    };
    if (auto problem = readRange(value, readSizeAmount, bad, range.low, range.high))
        return problem;
    // Reached by "<0", which leaves high at -1.
    if (range.high < 0)
        return QCoreApplication::translate("SearchQuery", "no file is smaller than 0 bytes");
    return std::nullopt;
}

// A year, a month or a day: its first and last day.
std::optional<std::pair<QDate, QDate>> readPeriod(const QString& text)
{
    // A four-digit year, optionally a month and then a day of one or two digits, each after '-' or
    // '/'. "2014-6" gives June 1 to June 30, and "2014-02-30" fails the isValid check below.
    static const QRegularExpression period(QStringLiteral("^(\\d{4})(?:[-/](\\d{1,2})(?:[-/](\\d{1,2}))?)?$"));
    const QRegularExpressionMatch match = period.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int year = match.captured(1).toInt();
    if (match.captured(2).isEmpty())
        return std::pair{QDate(year, 1, 1), QDate(year, 12, 31)};
    const int month = match.captured(2).toInt();
    // A month outside 1 to 12 is rejected before a QDate is built from it.
    if (month < 1 || month > 12 || year < 1)
        return std::nullopt;
    if (match.captured(3).isEmpty()) {
        const QDate first(year, month, 1);
        return std::pair{first, QDate(year, month, first.daysInMonth())};
    }
    const QDate day(year, month, match.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    return std::pair{day, day};
}

// Packs a date as yyyymmdd, so comparing the numbers orders the dates: 2014-06-15 becomes
// 20140615.
int dayNumber(const QDate& date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// Same grammar as readRange, but each side is a period, not an amount: a lower end takes the
// period's first day and an upper end its last. So "2014..2015" covers 20140101 to 20151231, and
// "2014-06..2014-08" ends on 20140831.
std::optional<QString> readDate(const QString& value, SearchQuery::DayRange& range)
{
    const auto bad = [&](const QString& part) {
        return QCoreApplication::translate("SearchQuery", "\"%1\" is not a date; %2").arg(part, dateHelp());
    };
    if (const qsizetype dots = value.indexOf(QLatin1String("..")); dots >= 0) {
        const QString from = value.left(dots);
        const QString to = value.mid(dots + 2);
        if (from.isEmpty() && to.isEmpty())
            return bad(value);
        if (!from.isEmpty()) {
            const auto low = readPeriod(from);
            if (!low)
                return bad(from);
            range.low = dayNumber(low->first);
        }
        if (!to.isEmpty()) {
            const auto high = readPeriod(to);
            if (!high)
                return bad(to);
            range.high = dayNumber(high->second);
        }
        if (range.low > range.high)
            return QCoreApplication::translate("SearchQuery", "the range %1 ends before it begins")
                .arg(value);
        return std::nullopt;
    }
    QString operation;
    for (const char* known : {">=", "<=", ">", "<", "="}) {
        if (value.startsWith(QLatin1String(known))) {
            operation = QLatin1String(known);
            break;
        }
    }
    const QString rest = value.mid(operation.size());
    const auto period = readPeriod(rest);
    if (!period)
        return bad(rest.isEmpty() ? value : rest);
    // ">" starts the day after the whole period, so ">2014-06" gives low 20140701. "<2014-06" ends
    // on 20140531, and no operator covers the whole period.
    if (operation == QLatin1String(">"))
        range.low = dayNumber(period->second.addDays(1));
    else if (operation == QLatin1String(">="))
        range.low = dayNumber(period->first);
    else if (operation == QLatin1String("<"))
        range.high = dayNumber(period->first.addDays(-1));
    else if (operation == QLatin1String("<="))
        range.high = dayNumber(period->second);
    else {
        range.low = dayNumber(period->first);
        range.high = dayNumber(period->second);
    }
    return std::nullopt;
}

// A duration as duration: writes it: a number and an optional unit ms, s,
// m or min, h (seconds when none); nullopt for anything else.
std::optional<std::int64_t> readDurationAmount(const QString& text)
{
    // The result is in milliseconds, and a number with no unit, or with "s" or "sec", is seconds.
    // "m" is minutes here: "1.5m" gives 1.5 × 60000 = 90000. Nine digits of hours still fits in
    // int64.
    static const QRegularExpression amount(QStringLiteral("^(\\d{1,9})(\\.\\d{1,3})?(ms|s|sec|m|min|h)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = amount.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString unit = match.captured(3).toLower();
    double milliseconds = 1000;
    if (unit == QLatin1String("ms"))
        milliseconds = 1;
    else if (unit == QLatin1String("m") || unit == QLatin1String("min"))
        milliseconds = 60000;
    else if (unit == QLatin1String("h"))
        milliseconds = 3600000;
    return std::llround((match.captured(1) + match.captured(2)).toDouble() * milliseconds);
}

std::optional<std::int64_t> readPixels(const QString& text)
{
    // Up to seven digits with an optional "px" suffix, in any case; the suffix is cut off before
    // conversion.
    static const QRegularExpression amount(QStringLiteral("^\\d{1,7}(px)?$"), QRegularExpression::CaseInsensitiveOption);
    if (!amount.match(text).hasMatch())
        return std::nullopt;
    return text.left(text.size() - (text.endsWith(QLatin1String("px"), Qt::CaseInsensitive) ? 2 : 0)).toLongLong();
}

// Reads a range as the size: filter does (700, >700, <=2, 1..4), each
// amount through read; returns what is wrong, if anything.
std::optional<QString> readAmountRange(const QString& value, std::optional<std::int64_t> (*read)(const QString&),
                                       const QString& help, SearchQuery::DetailRange& range)
{
    // Unlike the size: and date: messages, this wording does not say what kind of value was
    // expected; the help passed in says that.
    const auto bad = [&](const QString& part) {
        return QCoreApplication::translate("SearchQuery", "\"%1\" cannot be read; %2").arg(part, help);
    };
    return readRange(value, read, bad, range.low, range.high);
}

// Reads a media detail filter into query. nullopt when name is no such
// filter; else what is wrong with it, empty when nothing is.
std::optional<QString> readDetailFilter(const QString& name, const QString& value, const QString& token,
                                        SearchQuery& query)
{
    static const struct {
        const char* name;
        DetailField field;
    } texts[] = {{"artist", DetailField::Artist},
                 {"album", DetailField::Album},
                 {"title", DetailField::Title},
                 {"camera", DetailField::Camera}};
    for (const auto& text : texts) {
        if (name == QLatin1String(text.name)) {
            query.detailTexts.push_back({text.field, value});
            return QString();
        }
    }
    // taken: uses the date grammar of date:, but fills query.taken, which is used only in m_filter
    // and never in matches().
    if (name == QLatin1String("taken")) {
        SearchQuery::DayRange range;
        if (auto problem = readDate(value, range))
            return QCoreApplication::translate("SearchQuery", "in \"%1\", %2").arg(token, *problem);
        query.taken.push_back(range);
        return QString();
    }
    // duration: and width: share one path; only the field, the help text and the amount reader
    // differ.
    if (name == QLatin1String("duration") || name == QLatin1String("width")) {
        const bool duration = name == QLatin1String("duration");
        SearchQuery::DetailRange range;
        range.field = duration ? DetailField::DurationMs : DetailField::Width;
        const QString help = duration
                                 ? QCoreApplication::translate("SearchQuery",
                                                               "write durations as 90s, >60m, <=1h or 3m..5m")
                                 : QCoreApplication::translate("SearchQuery", "write widths as 1920, >=3840 or 640..1280");
        if (auto problem = readAmountRange(value, duration ? readDurationAmount : readPixels, help, range))
            return QCoreApplication::translate("SearchQuery", "in \"%1\", %2").arg(token, *problem);
        query.detailRanges.push_back(range);
        return QString();
    }
    return std::nullopt;
}

// Reads one filter into query; returns what is wrong with it, if anything.
std::optional<QString> readFilter(const QString& name, const QString& value, const QString& token, SearchQuery& query)
{
    // Runs first, so "ext:" or "size:" fails here whatever the name is.
    if (value.isEmpty())
        return QCoreApplication::translate("SearchQuery", "the filter \"%1\" has no value after the colon")
            .arg(token);
    // An empty problem from readDetailFilter means success, so it becomes nullopt; nullopt from it
    // means the name was none of its filters.
    if (auto problem = readDetailFilter(name, value, token, query))
        return problem->isEmpty() ? std::nullopt : problem;
    if (name == QLatin1String("ext")) {
        QStringList extensions;
        // Splits on ';' or ',' and strips every leading dot, so ".mp3", "mp3" and "..mp3" are the
        // same. Empty pieces are dropped, so "ext:;." names no extension and is rejected below.
        for (QString extension : value.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
            while (extension.startsWith(QLatin1Char('.')))
                extension.remove(0, 1);
            if (hasWildcard(extension))
                return QCoreApplication::translate("SearchQuery", "an extension cannot hold * or ? (\"%1\")")
                    .arg(token);
            if (!extension.isEmpty())
                extensions << extension;
        }
        if (extensions.isEmpty())
            return QCoreApplication::translate(
                       "SearchQuery", "the filter \"%1\" names no extension; write for example ext:mp3;flac")
                .arg(token);
        // Each ext: filter adds one list: extensions within a list are alternatives, and separate
        // ext: filters must all hold (see matches).
        query.extensions.push_back(extensions);
        return std::nullopt;
    }
    if (name == QLatin1String("size")) {
        SearchQuery::SizeRange range;
        if (auto problem = readSize(value, range))
            return QCoreApplication::translate("SearchQuery", "in \"%1\", %2").arg(token, *problem);
        // Each size: filter adds its own range, and every range must hold.
        query.sizes.push_back(range);
        return std::nullopt;
    }
    if (name == QLatin1String("date")) {
        SearchQuery::DayRange range;
        if (auto problem = readDate(value, range))
            return QCoreApplication::translate("SearchQuery", "in \"%1\", %2").arg(token, *problem);
        query.days.push_back(range);
        return std::nullopt;
    }
    if (name == QLatin1String("type")) {
        const QString kind = value.toLower();
        EntryType type;
        if (kind == QLatin1String("file") || kind == QLatin1String("files"))
            type = EntryType::File;
        else if (kind == QLatin1String("folder") || kind == QLatin1String("folders") ||
                 kind == QLatin1String("directory") || kind == QLatin1String("dir"))
            type = EntryType::Directory;
        else
            return QCoreApplication::translate("SearchQuery",
                                               "\"%1\" is not a type; write type:file or type:folder")
                .arg(token);
        // Repeating the same type is allowed; only a different one is rejected.
        if (query.type && *query.type != type)
            return QCoreApplication::translate("SearchQuery",
                                               "\"%1\" contradicts the type asked for before it")
                .arg(token);
        query.type = type;
        return std::nullopt;
    }
    // Reached only by disk:, path: and unknown names, since every filter above has already
    // returned.
    if (hasWildcard(value))
        return QCoreApplication::translate(
                   "SearchQuery",
                   "\"%1\" cannot hold * or ?: it matches any label or folder containing its text")
            .arg(token);
    if (name == QLatin1String("disk")) {
        query.disks << value;
        return std::nullopt;
    }
    if (name == QLatin1String("path")) {
        QString folder = value;
        // Folders are compared with backslash separators in matches(), so "a/b" is turned into
        // "a\b" first.
        folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
        query.folders << folder;
        return std::nullopt;
    }
    return QCoreApplication::translate(
               "SearchQuery",
               "\"%1\" is not a filter; the filters are ext:, size:, date:, type:, disk: and path:")
        .arg(name + QLatin1Char(':'));
}

// The name index's pieces of a literal text, quoted as the index reads them.
QStringList indexPieces(QStringView literal)
{
    // Goes through toStdString, so quotedIndexPieces receives UTF-8. The list can be empty, which
    // the CompiledQuery constructor handles.
    QStringList pieces;
    for (const std::string& piece : quotedIndexPieces(literal.toString().toStdString()))
        pieces << QString::fromStdString(piece);
    return pieces;
}

QString extensionOf(const QString& name)
{
    // The text after the last dot: "archive.tar.gz" gives "gz", and "name." gives an empty but
    // non-null string. With no dot the result is null, and matches() then lists no extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

// Any one of '*', '?' or ':' makes the text a query that parseSearchText splits into tokens.
bool isQueryText(const QString& cleaned)
{
    return cleaned.contains(QLatin1Char('*')) || cleaned.contains(QLatin1Char('?')) ||
           cleaned.contains(QLatin1Char(':'));
}

ParsedQuery parseSearchText(const QString& cleaned, bool wordsInAnyOrder)
{
    ParsedQuery parsed;
    SearchQuery query;
    if (!isQueryText(cleaned)) {
        // Plain text goes only through isSearchableTerm. Without wordsInAnyOrder, the whole text,
        // spaces included, is one word that must appear as written in a name.
        if (!isSearchableTerm(cleaned)) {
            parsed.error = {QCoreApplication::translate("SearchTerm", kTermTooShort), 0};
            return parsed;
        }
        if (wordsInAnyOrder)
            query.words = cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        else
            query.words << cleaned;
        parsed.query = std::move(query);
        return parsed;
    }

    bool looksForSomething = false;
    qsizetype i = 0;
    while (i < cleaned.size()) {
        if (cleaned[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < cleaned.size() && !cleaned[i].isSpace())
            ++i;
        const QString token = cleaned.mid(start, i - start);
        // The token's 1-based position, used in every error from this token.
        const qsizetype position = start + 1;
        const qsizetype colon = token.indexOf(QLatin1Char(':'));
        // A lone "-" is not an exclusion and falls through to the word branch. Exclusions do not
        // set looksForSomething, so a query of only "-foo" is rejected below.
        if (token.size() > 1 && token.startsWith(QLatin1Char('-'))) {
            if (colon >= 0) {
                parsed.error =
                    errorAt(position, QCoreApplication::translate(
                                          "SearchQuery", "a filter cannot be excluded; leave out the \"-\" "
                                                         "before \"%1\"")
                                          .arg(token.mid(1)));
                return parsed;
            }
            query.excluded << token.mid(1);
        } else if (colon >= 0) {
            const QString name = token.left(colon).toLower();
            if (name.isEmpty()) {
                parsed.error = errorAt(position, QCoreApplication::translate(
                                                     "SearchQuery",
                                                     "\"%1\" has no filter name before the colon; the "
                                                     "filters are ext:, size:, date:, type:, disk: and path:")
                                                     .arg(token));
                return parsed;
            }
            // readFilter returns nullopt on success; any text it returns is the first error, and
            // parsing stops there.
            if (auto problem = readFilter(name, token.mid(colon + 1), token, query)) {
                parsed.error = errorAt(position, *problem);
                return parsed;
            }
            looksForSomething = true;
        } else if (hasWildcard(token)) {
            query.patterns << token;
            // A pattern made only of '*', such as "*" or "**", matches every name, so it alone
            // does not count as something to look for; any '?' or other character does.
            if (token.contains(QLatin1Char('?')) || token.size() != token.count(QLatin1Char('*')))
                looksForSomething = true;
        } else {
            query.words << token;
            looksForSomething = true;
        }
    }
    if (!looksForSomething) {
        parsed.error = errorAt(
            1, QCoreApplication::translate(
                   "SearchQuery", "the query has nothing to look for; add a part of a name or a filter"));
        return parsed;
    }
    parsed.query = std::move(query);
    return parsed;
}

// Matches the whole name, anchored at both ends and case folded, backtracking only to the last
// '*'. For name "abcd" and pattern "a*d": 'a' matches, the star is noted with resumeAt 1; 'd'
// fails against 'b', so the star takes one more character; 'd' fails against 'c' and the star
// takes another; 'd' then matches the last character. Trailing stars are skipped before the final
// check.
bool matchesWildcard(QStringView name, QStringView pattern)
{
    const std::u32string text = foldedCodePoints(name);
    const std::u32string wanted = foldedCodePoints(pattern);
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t starAt = std::u32string::npos;
    std::size_t resumeAt = 0;
    while (t < text.size()) {
        if (p < wanted.size() && (wanted[p] == kAnyOne || wanted[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < wanted.size() && wanted[p] == kAnyRun) {
            starAt = p++;
            resumeAt = t;
        } else if (starAt != std::u32string::npos) {
            p = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < wanted.size() && wanted[p] == kAnyRun)
        ++p;
    return p == wanted.size();
}

CompiledQuery::CompiledQuery(SearchQuery query, const std::vector<DiskRecord>& disks, const QLocale& dateLocale)
    : m_query(std::move(query)), m_dates(dateLocale)
{
    // The name index narrows the rows to those holding every piece of every
    // word and pattern; each alternative of an ext: filter narrows only when
    // every alternative has pieces of its own.
    QStringList required;
    // Each word and each wildcard-free stretch of a pattern adds its pieces, e.g. "ab*cd" adds the
    // pieces of "ab" and of "cd".
    for (const QString& word : m_query.words)
        required << indexPieces(word);
    for (const QString& pattern : m_query.patterns) {
        static const QRegularExpression wildcards(QStringLiteral("[*?]"));
        for (const QString& literal : pattern.split(wildcards, Qt::SkipEmptyParts))
            required << indexPieces(literal);
    }
    // Removes duplicates only among word and pattern pieces; the ext: groups are added after it.
    required.removeDuplicates();
    for (const QStringList& extensions : m_query.extensions) {
        QStringList alternatives;
        for (const QString& extension : extensions) {
            // The leading dot is kept, so that the pieces include the dot before the extension.
            const QStringList pieces = indexPieces(QLatin1Char('.') + extension);
            // If any alternative has no pieces, an OR with that unrestricted branch cannot narrow,
            // so the whole ext: filter adds no requirement. matches() still checks the extension.
            if (pieces.isEmpty()) {
                alternatives.clear();
                break;
            }
            alternatives << QLatin1Char('(') + pieces.join(QLatin1String(" AND ")) + QLatin1Char(')');
        }
        if (!alternatives.isEmpty())
            required << QLatin1Char('(') + alternatives.join(QLatin1String(" OR ")) + QLatin1Char(')');
    }
    // Joined with AND; empty when nothing is required.
    m_filter.nameIndexMatch = required.join(QLatin1String(" AND "));

    m_filter.type = m_query.type;
    for (const SearchQuery::SizeRange& range : m_query.sizes)
        m_filter.sizes.push_back({range.low, range.high});
    // A disk is chosen when its label or custom label holds every disk: value, in any case. If
    // none is chosen, m_canMatch is false. With no disk: filter, m_filter.disks is left as it was.
    if (!m_query.disks.isEmpty()) {
        std::vector<DiskId> chosen;
        for (const DiskRecord& disk : disks) {
            bool named = true;
            for (const QString& wanted : m_query.disks)
                named = named && (disk.label.contains(wanted, Qt::CaseInsensitive) ||
                                  disk.customLabel.contains(wanted, Qt::CaseInsensitive));
            if (named)
                chosen.push_back(disk.cdid);
        }
        m_canMatch = !chosen.empty();
        m_filter.disks = std::move(chosen);
    }
    for (const SearchQuery::DetailText& text : m_query.detailTexts)
        m_filter.detailTexts.push_back({text.field, text.text});
    for (const SearchQuery::DetailRange& range : m_query.detailRanges)
        m_filter.detailRanges.push_back({range.field, {range.low, range.high}});
    for (const SearchQuery::DayRange& range : m_query.taken)
        m_filter.taken.push_back({range.low, range.high});
}

// Checks only what is shown here. disk:, taken: and the other media detail filters are carried in
// m_filter and are not tested again.
bool CompiledQuery::matches(const SearchHit& hit) const
{
    const EntryRecord& entry = hit.entry;
    // Words are case-insensitive substrings of the entry's name alone, not of its path.
    for (const QString& word : m_query.words)
        if (!entry.name.contains(word, Qt::CaseInsensitive))
            return false;
    for (const QString& pattern : m_query.patterns)
        if (!matchesWildcard(entry.name, pattern))
            return false;
    for (const QString& unwanted : m_query.excluded) {
        // An exclusion with a wildcard must match the whole name; without one, containing its text
        // is enough to exclude.
        const bool held = hasWildcard(unwanted) ? matchesWildcard(entry.name, unwanted)
                                                : entry.name.contains(unwanted, Qt::CaseInsensitive);
        if (held)
            return false;
    }
    if (!m_query.extensions.empty()) {
        const QString extension = extensionOf(entry.name);
        for (const QStringList& extensions : m_query.extensions) {
            bool listed = false;
            for (const QString& wanted : extensions)
                listed = listed || (!extension.isNull() && extension.compare(wanted, Qt::CaseInsensitive) == 0);
            if (!listed)
                return false;
        }
    }
    if (m_query.type && entry.type != *m_query.type)
        return false;
    // A size range holds only for files, so a folder fails any size: filter.
    for (const SearchQuery::SizeRange& range : m_query.sizes)
        if (entry.type != EntryType::File || entry.size < range.low || entry.size > range.high)
            return false;
    if (!m_query.days.empty()) {
        // A date that m_dates cannot turn into a day number fails every date: filter.
        const std::optional<int> day = m_dates.day(entry.date);
        for (const SearchQuery::DayRange& range : m_query.days)
            if (!day || *day < range.low || *day > range.high)
                return false;
    }
    if (!m_query.folders.isEmpty()) {
        // The folder is the full path up to the last backslash; with no backslash it is empty, so
        // any path: filter then fails.
        const qsizetype slash = entry.fullPath.lastIndexOf(QLatin1Char('\\'));
        const QStringView folder = QStringView(entry.fullPath).left(slash < 0 ? 0 : slash);
        for (const QString& wanted : m_query.folders)
            if (!folder.contains(wanted, Qt::CaseInsensitive))
                return false;
    }
    return true;
}

} // namespace orvandel

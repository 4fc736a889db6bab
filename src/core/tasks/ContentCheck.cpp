/*
 * Reads a disk's file contents on a worker thread, either to store a checksum for each stored file
 * or to compare them with stored ones, and checks files against any checksum lists the disc
 * carries. Both passes open a second catalogue connection and load the disk's stored file rows
 * into StoredFiles, keyed by path. They then walk the volume inside runWithTicks: the worker runs
 * the walk and feeds a Board, while the calling thread waits on the Board and hands progress
 * snapshots to tick, whose false answer sets a shared cancel flag. Each file goes through readOne,
 * and finishLists settles the list lines left open at the end.
 */
#include "core/tasks/ContentCheck.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/InsideTables.h"
#include "core/catalogue/LinkTables.h"
#include "core/text/EnglishCount.h"
#include "core/text/SizeText.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace orvandel {

namespace {

using Clock = std::chrono::steady_clock;

// A disc's own checksum list is small; anything larger is no such list.
constexpr std::int64_t kMaxListBytes = 16 << 20;

// One stored file row: its entry id and catalogued size. seen is set once the walk meets its path;
// the link branches check it so a row is handled once, and verifyDisk reports unseen rows as
// missing.
struct StoredFile {
    std::int64_t id = 0;
    std::int64_t size = 0;
    bool seen = false;
};

// The disk's files that have contents to read; its symbolic links, when
// they were recorded, apart by path (they have none).
struct StoredFiles {
    QHash<QString, StoredFile> byPath;
    QHash<QString, std::int64_t> links; // the IDs of the recorded symbolic links by path
    bool linksKnown = false;             // the disk's links were recorded: a link among byPath is a change
    std::vector<QString> order; // as stored, for reporting missing files in a stable order
    // Sum of the sizes of the rows in byPath, used as the Board's byte total.
    std::int64_t totalBytes = 0;
    // Highest entry id among all the disk's rows, directories, archive members and links included,
    // later handed to markDiskSummed.
    std::int64_t highestId = 0;
};

// Fills out from the disk's entries in stored order, splitting plain files from recorded links;
// false with the catalogue's last error when any query fails. out is only added to, so callers
// pass a fresh StoredFiles.
bool loadStoredFiles(Catalogue& catalogue, const QString& cdid, StoredFiles& out, QString* error)
{
    std::optional<EntryCursor> cursor = catalogue.diskEntries(DiskId::fromText(cdid), Catalogue::EntryOrder::AsStored);
    if (!cursor) {
        *error = catalogue.lastError();
        return false;
    }
    // Members of an archive are not files on the volume: their archive's own
    // checksum stands for them.
    QSet<std::int64_t> members;
    QSet<std::int64_t> symbolicLinks;
    if (!archiveMembersOfDisk(catalogue, DiskId::fromText(cdid), &members) ||
        !diskLinksRecorded(catalogue, DiskId::fromText(cdid), &out.linksKnown) ||
        !symbolicLinksOfDisk(catalogue, DiskId::fromText(cdid), &symbolicLinks)) {
        *error = catalogue.lastError();
        return false;
    }
    out.byPath.reserve(static_cast<qsizetype>(cursor->count()));
    EntryRecord row;
    while (cursor->next(row)) {
        // Taken before the type filter, so every row of the disk counts.
        out.highestId = std::max(out.highestId, row.id);
        if (row.type != EntryType::File || members.contains(row.id))
            continue;
        if (symbolicLinks.contains(row.id)) {
            out.links.insert(row.fullPath, row.id);
            continue;
        }
        out.totalBytes += row.size;
        out.order.push_back(row.fullPath);
        out.byPath.insert(row.fullPath, StoredFile{row.id, row.size, false});
    }
    // A false next() ends the loop on both end and error; failed() tells them apart, so a broken
    // read is not taken for a short disk.
    if (cursor->failed()) {
        *error = catalogue.lastError();
        return false;
    }
    return true;
}

// A pass reads and writes on a connection of its own, beside the window's;
// it starts from the disk's stored files. Null, with the reason in *error,
// when either cannot be had.
std::unique_ptr<Catalogue> openWithStoredFiles(Catalogue& catalogue, const QString& cdid, StoredFiles& stored,
                                               QString* error)
{
    // The new connection is dropped when loading fails, so the caller sees null in both cases and
    // needs only one check.
    std::unique_ptr<Catalogue> connection = Catalogue::open(catalogue.path(), error);
    if (connection && !loadStoredFiles(*connection, cdid, stored, error))
        connection.reset();
    return connection;
}

// What the worker has done so far, read by the calling thread's ticks.
class Board {
public:
    // Shared by the worker (addBytes, setPath, finish) and the ticking thread (wait), every access
    // under m_mutex. The start time is taken here, so the speed counts from the Board's creation,
    // not from the first read.
    explicit Board(std::int64_t total) : m_started(Clock::now()) { m_progress.bytesTotal = total; }

    void setTotal(std::int64_t total)
    {
        std::lock_guard lock(m_mutex);
        m_progress.bytesTotal = total;
    }
    void addBytes(std::int64_t bytes)
    {
        std::lock_guard lock(m_mutex);
        m_progress.bytesDone += bytes;
    }
    void setPath(const QString& path)
    {
        std::lock_guard lock(m_mutex);
        m_progress.lastPath = path;
    }
    void finish()
    {
        // m_finished is set under the lock, so a waiter's predicate cannot miss it; notify_one
        // wakes it at once instead of after the rest of its interval.
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_done.notify_one();
    }

    // Waits up to interval; false once the worker has finished.
    bool wait(std::chrono::milliseconds interval, ContentProgress& now)
    {
        std::unique_lock lock(m_mutex);
        // The predicate form covers spurious wakeups and a finish that came before this wait
        // began.
        if (m_done.wait_for(lock, interval, [&] { return m_finished; }))
            return false;
        // m_progress never carries a speed or time left, so each snapshot starts without them and
        // gets them only below.
        now = m_progress;
        const double seconds = std::chrono::duration<double>(Clock::now() - m_started).count();
        // Under half a second the speed would rest on a few blocks. Example: 1,000,000,000 of
        // 3,000,000,000 bytes after 4 s gives 250,000,000 bytes/s, and 2,000,000,000 / 250,000,000
        // + 0.5 rounds to 8 s left.
        if (seconds > 0.5 && now.bytesDone > 0) {
            now.bytesPerSecond = static_cast<double>(now.bytesDone) / seconds;
            // Clamped at zero for when more bytes are counted than the catalogued total, as when
            // finishLists reads files a second time.
            const std::int64_t left = std::max<std::int64_t>(0, now.bytesTotal - now.bytesDone);
            now.secondsLeft = static_cast<std::int64_t>(static_cast<double>(left) / now.bytesPerSecond + 0.5);
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    ContentProgress m_progress;
    bool m_finished = false;
    Clock::time_point m_started;
};

// Runs work on a worker thread while this thread ticks.
void runWithTicks(Board& board, const std::function<bool(const ContentProgress&)>& tick,
                  std::chrono::milliseconds interval, std::atomic<bool>& cancel, const std::function<void()>& work)
{
    // The worker captures by reference; the join below keeps board, cancel and work alive until it
    // returns, and finish() runs after work however early work returns.
    std::thread worker([&] {
        work();
        board.finish();
    });
    ContentProgress now;
    // Ticks go on after a cancel so the status line keeps moving while the worker winds down; the
    // loop ends only when the worker finishes.
    while (board.wait(interval, now)) {
        if (!tick(now))
            cancel = true;
    }
    worker.join();
}

// Catalogue paths use backslashes. A cut of -1 (no separator) or 0 (only the root one) gives an
// empty parent: "\a\b" gives "\a", and "\a" gives "".
QString parentOf(const QString& fullPath)
{
    const qsizetype cut = fullPath.lastIndexOf(QLatin1Char('\\'));
    return cut <= 0 ? QString() : fullPath.left(cut);
}

QString nameOf(const QString& fullPath)
{
    // With no backslash lastIndexOf gives -1, so the whole string is the name.
    return fullPath.mid(fullPath.lastIndexOf(QLatin1Char('\\')) + 1);
}

// The checksum lists a disc may carry for its own files, as Linux
// installation discs do: "sum  path" lines, the path relative to the list.
class ListedSums {
public:
    // Judged by name alone, case-insensitively: exactly MD5SUMS or SHA256SUMS, or ending in .md5
    // or .sha256.
    static bool isList(const QString& fullPath)
    {
        const QString name = nameOf(fullPath);
        return name.compare(QLatin1String("MD5SUMS"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("SHA256SUMS"), Qt::CaseInsensitive) == 0 ||
               name.endsWith(QLatin1String(".md5"), Qt::CaseInsensitive) ||
               name.endsWith(QLatin1String(".sha256"), Qt::CaseInsensitive);
    }

    // Turns each usable line into an expectation keyed by catalogue path, relative to the list's
    // directory.
    void addList(const QString& listPath, const QByteArray& content)
    {
        const QString base = parentOf(listPath);
        for (const QByteArray& rawLine : content.split('\n')) {
            const QByteArray line = rawLine.trimmed();
            const qsizetype gap = line.indexOf(' ');
            // Lines are trimmed first, so gap <= 0 means the line has no space at all.
            if (line.isEmpty() || line.startsWith('#') || gap <= 0)
                continue;
            const QByteArray hex = line.left(gap).toLower();
            QCryptographicHash::Algorithm algorithm;
            // The algorithm follows the hex length, 32 for MD5 and 64 for SHA-256; any other
            // length is not a sum line and is skipped. The hex is lowercased to match toHex's
            // output.
            if (hex.size() == 32)
                algorithm = QCryptographicHash::Md5;
            else if (hex.size() == 64)
                algorithm = QCryptographicHash::Sha256;
            else
                continue;
            QByteArray path = line.mid(gap).trimmed();
            // A leading '*' is the binary-mode marker of sum lines; it is not part of the path.
            if (path.startsWith('*'))
                path.remove(0, 1);
            if (path.startsWith("./"))
                path.remove(0, 2);
            QString fullPath = base;
            // Empty and "." parts are dropped. Example: list "\casper\SHA256SUMS" with path
            // "./boot//vmlinuz" gives "\casper\boot\vmlinuz".
            for (const QByteArray& part : path.split('/')) {
                if (!part.isEmpty() && part != ".")
                    fullPath += QLatin1Char('\\') + QString::fromUtf8(part);
            }
            // insert replaces an earlier expectation for the same path, whether it came from this
            // list or another.
            m_expected.insert(fullPath, Expected{algorithm, hex, listPath});
        }
    }

    struct Expected {
        QCryptographicHash::Algorithm algorithm;
        QByteArray hex;
        QString listPath;
    };

    // A symbolic link is never read: a list's line for it is not checked.
    void pass(const QString& fullPath) { m_expected.remove(fullPath); }

    // Removing the expectation means each listed file is checked at most once, and what is left at
    // the end is what no walk reached. checked counts every take, including files that then fail.
    std::optional<Expected> take(const QString& fullPath)
    {
        const auto found = m_expected.constFind(fullPath);
        if (found == m_expected.constEnd())
            return std::nullopt;
        Expected expected = *found;
        m_expected.erase(found);
        ++checked;
        return expected;
    }

    bool empty() const { return m_expected.isEmpty(); }
    const QHash<QString, Expected>& remaining() const { return m_expected; }

    // Filled by readOne and finishLists, and moved into the result by the passes.
    std::vector<ListedSumProblem> problems;
    std::int64_t checked = 0;

private:
    QHash<QString, Expected> m_expected;
};

// One file read: its checksum, and the disc's own list checked on the way.
ContentSum readOne(const QString& fullPath, const ContentOpener& open, ListedSums& lists,
                   const ContentPassSettings& settings, Board& board, std::atomic<bool>& cancel)
{
    board.setPath(fullPath);
    QString error;
    std::unique_ptr<ContentFile> file = open(&error);
    ContentSum sum;
    // Taken before the open is checked, so a listed file that cannot be opened is reported here
    // and not tried again by finishLists.
    std::optional<ListedSums::Expected> expected = lists.take(fullPath);
    if (!file) {
        // An offset of 0 records that nothing of the file could be read.
        sum.errorOffset = 0;
        if (expected)
            lists.problems.push_back({expected->listPath, fullPath, QStringLiteral("cannot be read")});
        return sum;
    }
    std::optional<QCryptographicHash> listed;
    if (expected)
        listed.emplace(expected->algorithm);
    const bool isList = ListedSums::isList(fullPath);
    QByteArray listContent;
    // The first callback adds each block's size to the Board and returns false once cancelled; the
    // second feeds each block to the list's hash and, for a list file, collects its text.
    sum = sumContent(
        *file, settings.fileBudget,
        [&](std::int64_t bytes) {
            board.addBytes(bytes);
            return !cancel.load();
        },
        [&](const char* bytes, std::int64_t length) {
            if (listed)
                listed->addData(QByteArrayView(bytes, length));
            // A block that would take the collected text past kMaxListBytes is not appended, so an
            // oversized file named like a list is not taken in whole.
            if (isList && listContent.size() + length <= kMaxListBytes)
                listContent.append(bytes, length);
        });
    // A read cut short by a cancel is neither judged against its list nor parsed; its expectation
    // stays taken and unreported.
    if (cancel.load())
        return sum;
    if (expected) {
        if (sum.unreadable())
            lists.problems.push_back({expected->listPath, fullPath, QStringLiteral("cannot be read")});
        else if (listed->result().toHex() != expected->hex)
            lists.problems.push_back({expected->listPath, fullPath, QStringLiteral("does not match")});
    }
    // A list is parsed only once it has been read whole, so files after it in walk order are
    // checked as they are read and earlier ones wait for finishLists.
    if (isList && !sum.unreadable())
        lists.addList(fullPath, listContent);
    return sum;
}

// Files a list names that the walk met before it read the list are read
// again; those it never met are missing.
void finishLists(const ContentWalk& walk, ListedSums& lists, const ContentPassSettings& settings, Board& board,
                 std::atomic<bool>& cancel)
{
    // Without open expectations or after a cancel there is no second walk.
    if (lists.empty() || cancel.load())
        return;
    // A second walk over the same volume; it stops as soon as every open expectation has been
    // taken or passed.
    walk([&](const NewEntry& row, const ContentOpener& open) {
        if (row.link.symbolic)
            lists.pass(row.fullPath);
        else if (lists.remaining().contains(row.fullPath))
            readOne(row.fullPath, open, lists, settings, board, cancel);
        return !cancel.load() && !lists.empty();
    });
    if (cancel.load())
        return;
    // Whatever no walk reached is missing; the order comes from the hash, so it is not stable
    // between runs.
    for (auto it = lists.remaining().constBegin(); it != lists.remaining().constEnd(); ++it)
        lists.problems.push_back({it->listPath, it.key(), QStringLiteral("is missing")});
}

QString countClause(const QLocale& locale, std::int64_t count, const QString& what)
{
    // The count in the locale's format, as in "1,234 bad".
    return locale.toString(static_cast<qlonglong>(count)) + QLatin1Char(' ') + what;
}

// The unreadable directories a walk named, as a parenthesis ending a clause;
// empty when it named none.
QString namedDirectories(const WalkSummary& walk)
{
    const QString named = unreadableDirectoriesText(walk);
    return named.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(named);
}

} // namespace

QString contentProgressText(const ContentProgress& progress, const QLocale& locale)
{
    QString text = QStringLiteral("Reading contents: %1 of %2")
                       .arg(sizeText(static_cast<double>(progress.bytesDone), locale),
                            sizeText(static_cast<double>(progress.bytesTotal), locale));
    if (progress.bytesPerSecond > 0)
        text += QStringLiteral(", %1/s").arg(sizeText(progress.bytesPerSecond, locale));
    // Example: 3725 s shows as "1 h 2 min left", 75 s as "1 min 15 s left".
    if (progress.secondsLeft) {
        const std::int64_t seconds = *progress.secondsLeft;
        if (seconds >= 3600)
            text += QStringLiteral(", %1 h %2 min left").arg(seconds / 3600).arg(seconds % 3600 / 60);
        else if (seconds >= 60)
            text += QStringLiteral(", %1 min %2 s left").arg(seconds / 60).arg(seconds % 60);
        else
            text += QStringLiteral(", %1 s left").arg(seconds);
    }
    return text;
}

ChecksumResult checksumIntoCatalogue(Catalogue& catalogue, const QString& cdid, const ContentWalk& walk,
                                     const std::function<bool(const ContentProgress&)>& tick,
                                     const ContentPassSettings& settings)
{
    ChecksumResult result;
    const DiskId key = DiskId::fromText(cdid);
    // Any open error is already in result.error, so the early return reports it.
    std::unique_ptr<Catalogue> connection = Catalogue::open(catalogue.path(), &result.error);
    if (!connection)
        return result;
    // Said before anything else, even before the stored files are loaded
    // (seconds on a large disk): a pass cut short by a kill leaves the disk
    // marked as not fully checksummed, which a later pass finishes.
    const bool marked = markDiskSummingStarted(*connection, key, &result.error, &result.failure);
    StoredFiles stored;
    if (!marked || !loadStoredFiles(*connection, cdid, stored, &result.error))
        return result;
    QHash<std::int64_t, QByteArray> kept;
    // Existing checksums are loaded only when they are to be kept; otherwise kept stays empty and
    // every file is read again.
    if (settings.keepStoredSums && !checksumsOfDisk(*connection, key, kept)) {
        result.error = connection->lastError();
        return result;
    }
    // Kept files are not read, so their bytes are left out of the Board's total and the progress
    // can reach it.
    std::int64_t keptBytes = 0;
    for (const StoredFile& file : std::as_const(stored.byPath)) {
        if (kept.contains(file.id))
            keptBytes += file.size;
    }

    Board board(stored.totalBytes - keptBytes);
    std::atomic<bool> cancel{false};
    runWithTicks(board, tick, settings.tickInterval, cancel, [&] {
        // (entry id, checksum) pairs waiting for the next write.
        std::vector<std::pair<std::int64_t, QByteArray>> pending;
        // Rows stored as files before the disk's links were recorded that
        // are symbolic links: they are recorded as such now, which takes any
        // checksum of their target text away.
        std::vector<std::int64_t> linksFound;
        auto lastWrite = Clock::now();
        bool writeFailed = false;
        // Checksums and newly found links go in one write. The lists are cleared even when it
        // fails; after a failure nothing more is written, and the walk stops because the callback
        // returns !writeFailed.
        const auto flush = [&] {
            if ((pending.empty() && linksFound.empty()) || writeFailed)
                return;
            if (!storeChecksumsAndLinks(*connection, pending, linksFound, &result.error, &result.failure))
                writeFailed = true;
            pending.clear();
            linksFound.clear();
            lastWrite = Clock::now();
        };
        ListedSums lists;
        std::int64_t unmatched = 0;
        std::int64_t linksAmongFiles = 0;
        result.walk = walk([&](const NewEntry& row, const ContentOpener& open) {
            const QString& fullPath = row.fullPath;
            const std::int64_t size = row.size;
            if (row.link.symbolic) {
                // A link has no content to sum.
                lists.pass(fullPath);
                const auto found = stored.byPath.find(fullPath);
                // A path the catalogue never held, or a row already handled, leaves nothing to do.
                if (found == stored.byPath.end() || found->seen)
                    return !cancel.load();
                // Once links were recorded, a file row that is now a link is a change; so is a
                // size that differs. Otherwise the row is taken for a link stored as a file before
                // links were recorded, and it counts toward allSummed.
                if (stored.linksKnown || found->size != size) {
                    // Stored as a file: it was replaced by a link since.
                    ++unmatched;
                } else {
                    found->seen = true;
                    ++linksAmongFiles;
                    linksFound.push_back(found->id);
                }
                return !cancel.load();
            }
            auto found = stored.byPath.find(fullPath);
            // A new path or a new size means the stored row no longer describes this file; its
            // checksum would belong to other content.
            if (found == stored.byPath.end() || found->size != size) {
                // Not the file the catalogue holds: it changed since the walk.
                ++unmatched;
                return !cancel.load();
            }
            if (kept.contains(found->id)) {
                found->seen = true;
                ++result.filesKept;
                // A kept file is not read; it counts as done.
                return !cancel.load() && !writeFailed;
            }
            const ContentSum sum = readOne(fullPath, open, lists, settings, board, cancel);
            if (cancel.load())
                return false;
            found->seen = true;
            if (sum.unreadable()) {
                // An unreadable file gets no checksum; it is reported with the offset where
                // reading failed.
                result.unreadable.push_back({found->id, fullPath, FileState::Unreadable, sum.errorOffset});
            } else {
                pending.emplace_back(found->id, sum.sum);
                ++result.filesSummed;
            }
            // Writes happen at most every 250 ms, so a disk of small files is not written once per
            // file.
            if (Clock::now() - lastWrite >= std::chrono::milliseconds(250))
                flush();
            return !writeFailed;
        });
        // The last checksums are written before finishLists, which only checks lists and stores
        // nothing.
        flush();
        finishLists(walk, lists, settings, board, cancel);
        result.listProblems = std::move(lists.problems);
        result.listedFilesChecked = lists.checked;
        // The walk can also stop by itself, which counts as a cancel.
        result.cancelled = cancel.load() || result.walk.stopped;
        // Example: 100 stored files, 90 summed, 8 kept and 2 links found make 100, so the disk is
        // fully summed provided nothing was unmatched or unreadable; a stored file the walk never
        // met leaves the total short.
        result.allSummed = !result.cancelled && !writeFailed && unmatched == 0 && result.unreadable.empty() &&
                           result.filesSummed + result.filesKept + linksAmongFiles ==
                               static_cast<std::int64_t>(stored.byPath.size());
        // After a failed write the disk is not marked again and keeps the mark set when the pass
        // began.
        if (!writeFailed) {
            markDiskSummed(*connection, key, result.allSummed, stored.highestId, &result.error, &result.failure);
        }
    });
    return result;
}

QString checksumStatusText(const ChecksumResult& result)
{
    // A catalogue error outranks every count.
    if (!result.error.isEmpty())
        return QStringLiteral("The checksums could not be stored: %1").arg(result.error);
    // The singular sentences stand apart so that the plural ones stay as
    // scripts have read them.
    const std::int64_t summed = result.filesSummed;
    QString text;
    if (result.cancelled) {
        text = summed == 1
                   ? QStringLiteral("Checksums stopped: 1 file was read; the disk is marked as not fully checksummed.")
                   : QStringLiteral("Checksums stopped: %1 files were read; the disk is marked as not fully "
                                    "checksummed.")
                         .arg(summed);
    } else if (result.allSummed) {
        // When checksums were kept, the count is of files added to them, hence "more file(s)".
        text = result.filesKept > 0
                   ? QStringLiteral("Checksums of %1 stored; every file has one now.")
                         .arg(englishCount(summed, "more file", "more files"))
                   : QStringLiteral("Checksums of %1 stored.").arg(englishCount(summed, "file", "files"));
    } else {
        text = QStringLiteral("Checksums of %1 stored; the disk is not fully checksummed.")
                   .arg(englishCount(summed, "file", "files"));
    }
    if (!result.unreadable.empty()) {
        // Only the first unreadable file is named, with the offset where its reading failed.
        text += QStringLiteral(" %1 could not be read (%2 at byte %3).")
                    .arg(englishCount(static_cast<std::int64_t>(result.unreadable.size()), "file", "files"))
                    .arg(result.unreadable.front().fullPath)
                    .arg(result.unreadable.front().offset);
    }
    // Only the first list problem is named; the matching sentences appear only when there are no
    // problems.
    if (!result.listProblems.empty()) {
        text += QStringLiteral(" The disc's own checksum list finds %1 bad (%2 %3).")
                    .arg(result.listProblems.size())
                    .arg(result.listProblems.front().fullPath, result.listProblems.front().problem);
    } else if (result.listedFilesChecked == 1) {
        text += QStringLiteral(" 1 file matches the disc's own checksum list.");
    } else if (result.listedFilesChecked > 0) {
        text += QStringLiteral(" %1 files match the disc's own checksum list.").arg(result.listedFilesChecked);
    }
    return text;
}

VerifyResult verifyDisk(Catalogue& catalogue, const QString& cdid, const ContentWalk& walk,
                        const std::function<bool(const ContentProgress&)>& tick, const ContentPassSettings& settings)
{
    VerifyResult result;
    StoredFiles stored;
    // The connection is kept for the whole verification; the stored result is written through it.
    const std::unique_ptr<Catalogue> connection = openWithStoredFiles(catalogue, cdid, stored, &result.error);
    if (!connection)
        return result;
    const DiskId key = DiskId::fromText(cdid);
    QHash<std::int64_t, QByteArray> sums;
    // Sums are keyed by entry id; a file without one is counted unchecked, not changed.
    if (!checksumsOfDisk(*connection, key, sums)) {
        result.error = connection->lastError();
        result.failure = connection->lastFailure();
        return result;
    }

    // Every stored file counts toward the total, as none is skipped the way kept files are in a
    // checksum pass.
    Board board(stored.totalBytes);
    std::atomic<bool> cancel{false};
    runWithTicks(board, tick, settings.tickInterval, cancel, [&] {
        ListedSums lists;
        result.walk = walk([&](const NewEntry& row, const ContentOpener& open) {
            const QString& fullPath = row.fullPath;
            const std::int64_t size = row.size;
            if (row.link.symbolic) {
                // A link has no content to compare; only a file that became
                // one is a change, where the disk's links were recorded.
                lists.pass(fullPath);
                const auto found = stored.byPath.find(fullPath);
                // seen is set even when links were not recorded, so the row is not reported
                // missing later.
                if (found != stored.byPath.end() && !found->seen) {
                    found->seen = true;
                    if (stored.linksKnown) {
                        ++result.counts.changed;
                        result.damaged.push_back({found->id, fullPath, FileState::Changed, -1});
                    }
                }
                return !cancel.load();
            }
            // A path stored as a link but met as a file is a change; it is reported under the
            // link's id.
            if (const auto link = stored.links.constFind(fullPath); link != stored.links.constEnd()) {
                // Stored as a link: a file now.
                ++result.counts.changed;
                result.damaged.push_back({*link, fullPath, FileState::Changed, -1});
                return !cancel.load();
            }
            auto found = stored.byPath.find(fullPath);
            if (found == stored.byPath.end()) {
                ++result.counts.added;
                // A new file has no entry, so its id is 0.
                result.damaged.push_back({0, fullPath, FileState::New, -1});
                return !cancel.load();
            }
            found->seen = true;
            if (found->size != size) {
                ++result.counts.changed;
                result.damaged.push_back({found->id, fullPath, FileState::Changed, -1});
                // A file whose size changed is not read; its catalogued size is added so the
                // progress still reaches its total.
                board.addBytes(found->size);
                return !cancel.load();
            }
            const ContentSum sum = readOne(fullPath, open, lists, settings, board, cancel);
            if (cancel.load())
                return false;
            const auto storedSum = sums.constFind(found->id);
            if (sum.unreadable()) {
                ++result.counts.unreadable;
                result.damaged.push_back({found->id, fullPath, FileState::Unreadable, sum.errorOffset});
            } else if (storedSum == sums.constEnd()) {
                ++result.counts.unchecked;
            } else if (*storedSum != sum.sum) {
                ++result.counts.changed;
                result.damaged.push_back({found->id, fullPath, FileState::Changed, -1});
            } else {
                ++result.counts.intact;
            }
            // Read errors never stop the walk; a cancel was checked just before.
            return true;
        });
        result.cancelled = cancel.load() || result.walk.stopped;
        if (result.cancelled)
            return;
        // Nothing at all could be read: the volume is gone or unreadable,
        // which says nothing of its files.
        if (result.walk.directoriesRead == 0 && result.walk.entries == 0 &&
            (result.walk.directoriesSkipped > 0 || !result.walk.damage.isEmpty())) {
            result.error = result.walk.damage.isEmpty() ? QStringLiteral("the volume could not be read")
                                                        : QStringLiteral("the volume could not be read (%1)")
                                                              .arg(result.walk.damage);
            return;
        }
        // Missing files are added after the walk, in stored order, so they come last in damaged.
        for (const QString& path : stored.order) {
            const StoredFile& file = stored.byPath[path];
            if (!file.seen) {
                ++result.counts.missing;
                result.damaged.push_back({file.id, path, FileState::Missing, -1});
            }
        }
        finishLists(walk, lists, settings, board, cancel);
        result.listProblems = std::move(lists.problems);
        result.listedFilesChecked = lists.checked;
        // A cancel during the list walk still stores nothing.
        if (cancel.load()) {
            result.cancelled = true;
            return;
        }
        result.date = QDate::currentDate().toString(Qt::ISODate);
        // stored stays false unless storeVerification succeeds, which the status line relies on.
        result.stored =
            storeVerification(*connection, key, result.date, result.counts, result.damaged, &result.error,
                              &result.failure);
    });
    return result;
}

QString verifyStatusText(const VerifyResult& result, const QLocale& locale)
{
    // A cancel is checked first, since a cancelled verification never sets stored.
    if (result.cancelled)
        return QStringLiteral("Verification cancelled; the disk's last verification was left as it was.");
    if (!result.stored)
        return QStringLiteral("Verification failed: %1; the disk's last verification was left as it was.")
            .arg(result.error);
    // Only the date and counts are filled in; verificationLine builds the main sentence from them.
    DiskChecksumInfo info;
    info.verifiedOn = result.date;
    info.counts = result.counts;
    QString text = verificationLine(info, locale);
    if (!result.listProblems.empty()) {
        text += QStringLiteral("; the disc's own checksum list finds %1")
                    .arg(countClause(locale, static_cast<std::int64_t>(result.listProblems.size()),
                                     QStringLiteral("bad")));
    }
    // The walk's damage text, when present, stands in place of the count of skipped directories.
    if (!result.walk.damage.isEmpty())
        text += QStringLiteral("; ") + result.walk.damage;
    else if (result.walk.directoriesSkipped > 0)
        text += QStringLiteral("; %1 could not be read")
                    .arg(countClause(locale, result.walk.directoriesSkipped,
                                     result.walk.directoriesSkipped == 1 ? QStringLiteral("directory")
                                                                         : QStringLiteral("directories"))) +
                namedDirectories(result.walk);
    return text;
}

} // namespace orvandel

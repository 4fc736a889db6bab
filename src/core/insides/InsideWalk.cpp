#include "core/insides/InsideWalk.h"

#include "core/catalogue/InsideRecords.h"
#include "core/drives/FileDescriptor.h"
#include "core/images/ImageFile.h"
#include "core/insides/ArchiveListing.h"
#include "core/insides/InsideContent.h"
#include "core/insides/MediaDetailsReader.h"
#include "core/walk/ListDir.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

namespace {

// Member rows travel in batches of at most this many, so one archive of a
// million members does not fill the queue to the writer in one go.
constexpr std::size_t kMembersPerBatch = 5000;
// An archive at least this large gets its own line in the status line
// while it is read.
constexpr std::int64_t kLargeArchiveBytes = 32LL * 1024 * 1024;

bool wantsArchive(const InsideOptions& options, ArchiveKind kind, std::int64_t size)
{
    switch (options.archives) {
    case InsideOptions::Archives::Never:
        return false;
    case InsideOptions::Archives::Indexed:
        return kind == ArchiveKind::Indexed;
    case InsideOptions::Archives::All:
        return kind == ArchiveKind::Indexed || (kind == ArchiveKind::Streamed && size <= options.maxStreamedBytes);
    }
    return false;
}

// A file of a mounted volume, read by offset; closes its descriptor.
class VolumeContent final : public ContentFile {
public:
    explicit VolumeContent(int fd) : m_fd(fd), m_content(fd) {}
    std::int64_t read(std::int64_t offset, char* buffer, std::int64_t length) override
    {
        return m_content.read(offset, buffer, length);
    }

private:
    FileDescriptor m_fd;
    DescriptorContent m_content;
};

// Rows of one directory batch waiting for what is read inside their files.
// Each reading task writes only its own slot and its own row, so tasks of
// one batch run on several threads at once without a lock.
struct PendingBatch {
    struct Slot {
        std::size_t row = 0;
        bool archive = false;
        MediaKind media = MediaKind::None;
        ArchiveListing listing; // members of a listed archive
        QString systemPath;
    };
    WalkBatch batch;
    RowContents contents;
    std::vector<Slot> reads;
    std::size_t left = 0; // reads not yet read; guarded by the walk's mutex
};

// The walk of one volume with its insides; lives for one call of the
// source. The listing thread hands over each directory's batch; the files
// in it that need reading become tasks that reader threads (and the listing
// thread itself when it runs ahead) read, while the listing goes on. Batches
// leave in the order they came, each followed by the members of its
// archives, so rows, their order and their IDs are the same whatever thread
// read what.
class InsideWalk {
public:
    InsideWalk(const InsideOptions& options, std::function<QString(const QString&)> systemPath,
               const std::function<bool(WalkBatch&&)>& onBatch, int readers)
        : m_options(options), m_systemPath(std::move(systemPath)), m_onBatch(onBatch)
    {
        m_limits.streamed = options.archives == InsideOptions::Archives::All;
        for (int i = 0; i < readers; ++i)
            m_readers.emplace_back([this] { readTasks(); });
    }

    ~InsideWalk()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
            m_tasks.clear();
        }
        m_taskReady.notify_all();
        for (std::thread& reader : m_readers)
            reader.join();
    }

    InsideWalk(const InsideWalk&) = delete;
    InsideWalk& operator=(const InsideWalk&) = delete;

    // On the listing thread; false once the receiver asked to stop.
    bool take(WalkBatch&& batch, RowContents&& contents)
    {
        auto pending = std::make_unique<PendingBatch>();
        for (std::size_t i = 0; i < batch.rows.size(); ++i) {
            const NewEntry& row = batch.rows[i];
            if (row.type != EntryType::File)
                continue;
            const ArchiveKind archiveKind = archiveKindOfName(row.name);
            const bool archive = archiveKind != ArchiveKind::None && wantsArchive(m_options, archiveKind, row.size);
            const MediaKind mediaKind = m_options.details ? mediaKindOfName(row.name) : MediaKind::None;
            if (archive || mediaKind != MediaKind::None)
                pending->reads.push_back({i, archive, mediaKind, {}, {}});
        }
        pending->batch = std::move(batch);
        pending->contents = std::move(contents);
        pending->left = pending->reads.size();
        {
            std::lock_guard lock(m_mutex);
            m_queuedRows += pending->batch.rows.size();
            for (PendingBatch::Slot& slot : pending->reads)
                m_tasks.push_back({pending.get(), &slot});
            m_batches.push_back(std::move(pending));
        }
        m_taskReady.notify_all();
        return sendReady(false);
    }

    // On the listing thread when its walk has ended: reads what is left and
    // hands over every batch. False when the receiver asked to stop.
    bool finish() { return sendReady(true); }

    std::int64_t unreadable() const { return m_unreadable.load(); }
    std::int64_t tooDeep() const { return m_tooDeep.load(); }
    std::int64_t tooLong() const { return m_tooLong.load(); }
    std::int64_t memberRows() const { return m_memberRows; }

private:
    struct Task {
        PendingBatch* batch;
        PendingBatch::Slot* slot;
    };

    // Batches read ahead of the writer at most: the bound keeps memory
    // flat, and past it the listing thread reads files itself.
    static constexpr std::size_t kMaxQueuedRows = 20000;
    static constexpr std::size_t kMaxQueuedTasks = 256;

    // Hands over the batches at the front whose files are all read. With
    // all set, or while too much waits, the listing thread reads the files
    // still waiting itself, or waits for the readers.
    bool sendReady(bool all)
    {
        for (;;) {
            std::unique_ptr<PendingBatch> ready;
            std::optional<Task> task;
            {
                std::unique_lock lock(m_mutex);
                if (m_stopped)
                    return false;
                if (m_batches.empty())
                    return true;
                if (m_batches.front()->left == 0) {
                    ready = std::move(m_batches.front());
                    m_batches.pop_front();
                    m_queuedRows -= ready->batch.rows.size();
                } else {
                    const bool behind = all || m_readers.empty() || m_queuedRows > kMaxQueuedRows ||
                                        m_tasks.size() > kMaxQueuedTasks;
                    if (!behind)
                        return true;
                    if (!m_tasks.empty()) {
                        task = m_tasks.front();
                        m_tasks.pop_front();
                    } else {
                        m_taskDone.wait(lock);
                        continue;
                    }
                }
            }
            if (task) {
                run(*task);
                continue;
            }
            if (!send(*ready))
                return false;
        }
    }

    void readTasks()
    {
        for (;;) {
            Task task{};
            {
                std::unique_lock lock(m_mutex);
                m_taskReady.wait(lock, [&] { return m_closing || !m_tasks.empty(); });
                if (m_closing)
                    return;
                task = m_tasks.front();
                m_tasks.pop_front();
            }
            run(task);
        }
    }

    void run(const Task& task)
    {
        read(*task.batch, *task.slot);
        {
            std::lock_guard lock(m_mutex);
            --task.batch->left;
        }
        m_taskDone.notify_all();
    }

    // Reads inside one file; on any thread.
    void read(PendingBatch& pending, PendingBatch::Slot& slot)
    {
        if (stopped())
            return;
        NewEntry& row = pending.batch.rows[slot.row];
        RowContent content = pending.contents ? pending.contents(row, slot.row) : RowContent();
        const std::unique_ptr<ContentFile> file = std::move(content.file);
        if (!file) {
            if (slot.archive && !content.isLink)
                ++m_unreadable;
            return;
        }
        auto inside = std::make_shared<EntryInside>();
        if (slot.media != MediaKind::None)
            inside->details = readMediaDetails(*file, row.size, row.name);
        if (slot.archive) {
            slot.systemPath = m_systemPath(row.fullPath);
            if (row.size >= kLargeArchiveBytes && !showStatus(slot.systemPath))
                return;
            slot.listing = listArchive(*file, row.size, row.name, m_limits);
            m_unreadable += slot.listing.unreadableNested;
            if (slot.listing.membersTooDeep)
                ++m_tooDeep;
            if (slot.listing.pathTextSpent)
                ++m_tooLong;
            if (!slot.listing.readable)
                ++m_unreadable;
            else if (!slot.listing.members.empty())
                inside->listedArchive = true;
        }
        if (inside->listedArchive || inside->details)
            row.inside = std::move(inside);
    }

    bool stopped()
    {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

    // Hands a batch to the receiver; any thread may, one at a time.
    bool hand(WalkBatch&& batch)
    {
        std::lock_guard handing(m_handMutex);
        if (stopped())
            return false;
        if (m_onBatch(std::move(batch)))
            return true;
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_tasks.clear();
        m_taskDone.notify_all();
        return false;
    }

    bool showStatus(const QString& systemPath)
    {
        WalkBatch status;
        status.lastEntryPath = QStringLiteral("%1 (reading the archive's contents)").arg(systemPath);
        return hand(std::move(status));
    }

    // The batch, then the members of its listed archives as rows below
    // them, level by level across the batch's archives (as the walk itself
    // goes): every folder, and every archive whose members follow, comes
    // before what it holds, and the rows of a level go to the catalogue
    // together.
    bool send(PendingBatch& pending)
    {
        std::vector<const PendingBatch::Slot*> archives;
        for (const PendingBatch::Slot& slot : pending.reads) {
            const NewEntry& row = pending.batch.rows[slot.row];
            if (row.inside && row.inside->listedArchive)
                archives.push_back(&slot);
        }
        std::vector<QString> archivePaths;
        archivePaths.reserve(archives.size());
        for (const PendingBatch::Slot* slot : archives)
            archivePaths.push_back(pending.batch.rows[slot->row].fullPath);
        if (!hand(std::move(pending.batch)))
            return false;
        if (archives.empty())
            return true;

        struct Placed {
            qsizetype depth;
            std::size_t archive;
            std::size_t member;
        };
        std::vector<Placed> order;
        for (std::size_t a = 0; a < archives.size(); ++a) {
            const std::vector<ArchiveMember>& members = archives[a]->listing.members;
            for (std::size_t m = 0; m < members.size(); ++m)
                order.push_back({members[m].path.count(QLatin1Char('\\')), a, m});
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const Placed& x, const Placed& y) { return x.depth < y.depth; });

        // Nested archives are rows like any other member; their members
        // name them as their archive.
        std::vector<std::shared_ptr<const EntryInside>> outers;
        std::vector<QHash<QString, std::shared_ptr<const EntryInside>>> holders(archives.size());
        for (const QString& path : archivePaths) {
            auto outer = std::make_shared<EntryInside>();
            outer->archivePath = path;
            outers.push_back(std::move(outer));
        }
        WalkBatch batch;
        std::size_t lastArchive = 0;
        for (const Placed& placed : order) {
            const ArchiveMember& member = archives[placed.archive]->listing.members[placed.member];
            const QString& archivePath = archivePaths[placed.archive];
            NewEntry row;
            row.name = member.name;
            row.fullPath = archivePath + QLatin1Char('\\') + member.path;
            row.type = member.isDirectory ? EntryType::Directory : EntryType::File;
            row.size = member.isDirectory ? 0 : member.size;
            row.date = member.hasModified ? m_dates.format(member.modified) : QString();
            std::shared_ptr<const EntryInside> holder = outers[placed.archive];
            if (!member.holder.isEmpty()) {
                auto& known = holders[placed.archive];
                auto found = known.constFind(member.holder);
                if (found == known.cend()) {
                    auto nested = std::make_shared<EntryInside>();
                    nested->archivePath = archivePath + QLatin1Char('\\') + member.holder;
                    found = known.insert(member.holder, nested);
                }
                holder = found.value();
            }
            if (member.isNestedArchive) {
                auto nestedArchive = std::make_shared<EntryInside>(*holder);
                nestedArchive->listedArchive = true;
                row.inside = std::move(nestedArchive);
            } else {
                row.inside = holder;
            }
            batch.rows.push_back(std::move(row));
            lastArchive = placed.archive;
            if (batch.rows.size() >= kMembersPerBatch && !flushMembers(batch, archives[lastArchive]->systemPath))
                return false;
        }
        return batch.rows.empty() || flushMembers(batch, archives[lastArchive]->systemPath);
    }

    bool flushMembers(WalkBatch& batch, const QString& systemPath)
    {
        m_memberRows += static_cast<std::int64_t>(batch.rows.size());
        batch.lastEntryPath = systemPath + QLatin1Char('/') + batch.rows.back().fullPath.section(QLatin1Char('\\'), -1);
        const bool more = hand(std::move(batch));
        batch = WalkBatch();
        return more;
    }

    const InsideOptions& m_options;
    std::function<QString(const QString&)> m_systemPath;
    const std::function<bool(WalkBatch&&)>& m_onBatch;
    ArchiveLimits m_limits;
    EntryDateFormatter m_dates;
    std::atomic<std::int64_t> m_unreadable = 0;
    std::atomic<std::int64_t> m_tooDeep = 0;
    std::atomic<std::int64_t> m_tooLong = 0;
    std::int64_t m_memberRows = 0;

    std::mutex m_mutex;
    std::condition_variable m_taskReady;
    std::condition_variable m_taskDone;
    std::deque<std::unique_ptr<PendingBatch>> m_batches;
    std::deque<Task> m_tasks;
    std::size_t m_queuedRows = 0;
    bool m_stopped = false;
    bool m_closing = false;
    std::mutex m_handMutex;
    std::vector<std::thread> m_readers;
};

// Reader threads beside the listing: the reading is mostly the libraries'
// work on data the system has cached, so one per core.
int readerThreads()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

} // namespace

VolumeFiles::VolumeFiles(const QString& root)
    : m_root(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')),
      m_rootFd(::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

VolumeFiles::~VolumeFiles()
{
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

int VolumeFiles::open(const QString& fullPath, bool* isLink) const
{
    if (isLink)
        *isLink = false;
    if (m_rootFd < 0)
        return -1;
    QByteArray relative;
    for (const QStringView piece : QStringView(fullPath).split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (!relative.isEmpty())
            relative += '/';
        relative += nativeFromName(piece.toString());
    }
    if (relative.isEmpty())
        return -1;
    const int fd = openFileBelow(m_rootFd, relative);
    // The walk lists no path through a link, so a link met on the way is the
    // file itself, or a folder replaced by one since it was listed.
    if (fd < 0 && isLink)
        *isLink = errno == ELOOP;
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    // F_SETFL changes only the status flags, and O_NONBLOCK is the only one
    // the file was opened with: no need to read them first.
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, 0);
    return fd;
}

QString VolumeFiles::systemPath(const QString& fullPath) const
{
    QString path = fullPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return m_root + path.mid(1);
}

WalkSource withInsides(FileWalkSource inner, std::function<QString(const QString&)> systemPath,
                       const InsideOptions& options, int readers)
{
    return [inner = std::move(inner), systemPath = std::move(systemPath), options,
            readers](const std::function<bool(WalkBatch &&)>& onBatch) {
        InsideWalk walk(options, systemPath, onBatch, readers < 0 ? readerThreads() : readers);
        WalkSummary summary = inner([&walk](WalkBatch&& batch, RowContents&& contents) {
            return walk.take(std::move(batch), std::move(contents));
        });
        if (!walk.finish())
            summary.stopped = true;
        summary.archivesUnreadable += walk.unreadable();
        summary.archivesTooDeep += walk.tooDeep();
        summary.archivesTooLong += walk.tooLong();
        summary.entries += walk.memberRows();
        return summary;
    };
}

WalkSource withInsides(WalkSource inner, const QString& root, const InsideOptions& options, int readers)
{
    if (options.archives == InsideOptions::Archives::Never && !options.details)
        return inner;
    FileWalkSource withFiles = [inner = std::move(inner), root](const FileBatchReceiver& onBatch) {
        // Opened for each run: the volume may be another one by then. The
        // files are read until the last batch has left, after the walk.
        auto files = std::make_shared<const VolumeFiles>(root);
        const RowContents contents = [files](const NewEntry& row, std::size_t) {
            RowContent content;
            const int fd = files->open(row.fullPath, &content.isLink);
            if (fd >= 0)
                content.file = std::make_unique<VolumeContent>(fd);
            return content;
        };
        return inner([&](WalkBatch&& batch) { return onBatch(std::move(batch), RowContents(contents)); });
    };
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    auto systemPath = [base](const QString& fullPath) {
        QString path = fullPath;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return base + path.mid(1);
    };
    return withInsides(std::move(withFiles), std::move(systemPath), options, readers);
}

WalkSource withImageInsides(WalkSource plain, const QString& imagePath, const InsideOptions& options)
{
    if (options.archives == InsideOptions::Archives::Never && !options.details)
        return plain;
    // The image libraries read one thing at a time: its files are read on
    // the walk's own thread, between its directories.
    const QString image = imagePath;
    DiskImageOpening opening = openDiskImage(image);
    if (!opening.image)
        return plain;
    return withInsides(
        std::move(opening.image->files),
        [image](const QString& fullPath) {
            QString path = fullPath;
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            return image + path;
        },
        options, 0);
}

} // namespace orvandel

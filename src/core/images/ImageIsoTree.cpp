/*
 * Reads an ISO 9660 image's directory tree through libisofs without mounting it, serving the
 * library its blocks from ImageBlocks through a hand-built IsoDataSource. openIsoTree initialises
 * the library once, then IsoTree::open builds the filesystem, takes the root and decides from the
 * root's permission bits and hasJoliet which names libisofs hands back. The walk then calls list
 * on each directory handle, which turns every child into an ImageEntry holding a shared reference
 * to its IsoFileSource, and openFile turns a file entry into readable content. Handles are
 * shared_ptr<void> whose last copy unrefs the source.
 */
#include "core/images/ImageIsoTree.h"

#include "core/images/ImageBlocks.h"
#include "core/images/ImageNames.h"
#include "core/walk/ContentRead.h"
#include "core/walk/ListDir.h"

// libisofs.h uses the fixed-width types without including their header.
#include <cstdint>
#include <libisofs/libisofs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>

namespace orvandel {

namespace {

// Permission bits no Rock Ridge image gives its root, handed to libisofs as
// the default for trees without Rock Ridge: seeing them on the root tells
// which tree libisofs chose.
constexpr mode_t kNoRockRidgeMark = 07777;

// The character set and message settings are global to libisofs, so they are made once per
// process, whichever thread opens the first tree.
void initialiseLibisofs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        iso_init();
        // Names come back in this character set; the locale's may be ASCII.
        char utf8[] = "UTF-8";
        iso_set_local_charset(utf8, 0);
        // Problems reach the caller as return codes; nothing is printed.
        char never[] = "NEVER";
        char prefix[] = "";
        iso_set_msgs_severities(never, never, prefix);
    });
}

// The blocks are already open in ImageBlocks, so opening and closing the source have nothing to do
// and report success with 1.
int openSource(IsoDataSource*)
{
    return 1;
}

int closeSource(IsoDataSource*)
{
    return 1;
}

// Reads one block at lba through the ImageBlocks stored in data by open; a failed read counts in
// failedReads, which open and list compare to tell a file cut short from a damaged tree.
int readSourceBlock(IsoDataSource* source, uint32_t lba, uint8_t* buffer)
{
    auto* blocks = static_cast<ImageBlocks*>(source->data);
    return blocks->read(lba, buffer, 1) ? 1 : static_cast<int>(ISO_DATA_SOURCE_MISHAP);
}

// The data is IsoTree's own m_blocks member, so libisofs has nothing to free.
void freeSourceData(IsoDataSource*) {}

QString libisofsMessage(int code)
{
    return QString::fromUtf8(iso_error_to_msg(code));
}

struct SourceDeleter {
    void operator()(void* source) const { iso_file_source_unref(static_cast<IsoFileSource*>(source)); }
};

// Wraps a source so that the last copy of the handle drops its libisofs reference; entries, the
// root and open contents all share sources this way.
std::shared_ptr<void> holdSource(IsoFileSource* source)
{
    return std::shared_ptr<void>(source, SourceDeleter());
}

class IsoTree final : public ImageTree {
public:
    explicit IsoTree(const QString& imagePath) : m_blocks(imagePath) {}

    // The root's reference goes before the filesystem it came from is unrefed, and the source,
    // which points at m_blocks, goes before m_blocks itself is destroyed after this body.
    ~IsoTree() override
    {
        m_root.reset();
        if (m_filesystem)
            iso_filesystem_unref(m_filesystem);
        if (m_source)
            iso_data_source_unref(m_source);
        if (m_options)
            iso_read_opts_free(m_options);
    }

    // On false *error is set; whatever was already made is freed by the destructor, which checks
    // each pointer.
    bool open(bool hasJoliet, QString* error)
    {
        if (!m_blocks.isOpen()) {
            *error = QStringLiteral("cannot be opened: %1").arg(m_blocks.error());
            return false;
        }
        // libisofs frees the source itself once its last reference goes.
        m_source = static_cast<IsoDataSource*>(std::calloc(1, sizeof(IsoDataSource)));
        if (!m_source || iso_read_opts_new(&m_options, 0) < 0) {
            *error = QStringLiteral("cannot be read: there is not enough memory");
            return false;
        }
        // This is the reference m_source itself holds, dropped in the destructor.
        m_source->refcount = 1;
        m_source->open = openSource;
        m_source->close = closeSource;
        m_source->read_block = readSourceBlock;
        m_source->free_data = freeSourceData;
        m_source->data = &m_blocks;

        // ISO 9660:1999 trees are left alone: the kernel never reads them.
        iso_read_opts_set_no_iso1999(m_options, 1);
        iso_read_opts_set_ecma119_map(m_options, 3);
        iso_read_opts_set_joliet_map(m_options, 0);
        // Without Rock Ridge, libisofs gives the root these default bits; that is how the end of
        // open tells the trees apart.
        iso_read_opts_set_default_permissions(m_options, kNoRockRidgeMark, kNoRockRidgeMark);

        const int made = iso_image_filesystem_new(m_source, m_options, 0x1fffff, &m_filesystem);
        if (made < 0) {
            // Cleared so the destructor does not unref a filesystem that was never made.
            m_filesystem = nullptr;
            *error = m_blocks.failedReads() > 0
                         ? QStringLiteral("cannot be read: its directory tree lies beyond the end of the file")
                         : QStringLiteral("cannot be read: its ISO 9660 directory tree is damaged (%1)")
                               .arg(libisofsMessage(made));
            return false;
        }
        IsoFileSource* root = nullptr;
        const int rooted = m_filesystem->get_root(m_filesystem, &root);
        if (rooted < 0 || !root) {
            *error = QStringLiteral("cannot be read: its root directory is damaged (%1)").arg(libisofsMessage(rooted));
            return false;
        }
        m_root = holdSource(root);
        // Example: a Rock Ridge root with mode 0555 differs from 07777, so names are RockRidge; a
        // root showing 07777 on an image with a Joliet descriptor gives Joliet, and without one
        // gives Primary.
        struct stat status {};
        iso_file_source_lstat(root, &status);
        if ((status.st_mode & 07777) != kNoRockRidgeMark)
            m_names = IsoNames::RockRidge;
        else
            m_names = hasJoliet ? IsoNames::Joliet : IsoNames::Primary;
        return true;
    }

    IsoNames names() const { return m_names; }
    std::int64_t imageBytes() const { return m_blocks.byteSize(); }

    std::shared_ptr<void> root() override { return m_root; }

    bool list(const std::shared_ptr<void>& directory, std::vector<ImageEntry>& entries, QString* problem,
              bool* loopsBack, std::int64_t limit) override
    {
        auto* source = static_cast<IsoFileSource*>(directory.get());
        // A failure is blamed on the end of the file only when reads made by this open failed, not
        // by earlier directories.
        const std::int64_t failuresBefore = m_blocks.failedReads();
        m_blocks.mark();
        const int opened = iso_file_source_open(source);
        // The first block this open read identifies the directory; a second listing of the same
        // block sets loopsBack and returns true with no entries. When open read no block there is
        // nothing to compare and the directory is listed.
        if (const auto first = m_blocks.firstBlockSinceMark(); first && opened >= 0) {
            if (!m_listedDirectories.insert(*first).second) {
                iso_file_source_close(source);
                *loopsBack = true;
                return true;
            }
        }
        if (opened < 0) {
            *problem = m_blocks.failedReads() > failuresBefore ? QStringLiteral("it lies beyond the end of the file")
                                                                : libisofsMessage(opened);
            return false;
        }

        IsoFileSource* child = nullptr;
        int read = 0;
        // Only entries added by this call are reversed and trimmed.
        const std::size_t first = entries.size();
        while ((read = iso_file_source_readdir(source, &child)) == 1)
            addEntry(child, entries);
        iso_file_source_close(source);
        // libisofs hands a directory's records back last first, and has
        // read the whole directory by now: the limit keeps the first ones.
        std::reverse(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end());
        if (static_cast<std::int64_t>(entries.size() - first) > limit)
            entries.resize(first + static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
        // Entries read before a failed readdir stay in the listing, though false is returned.
        if (read < 0) {
            *problem = libisofsMessage(read);
            return false;
        }
        return true;
    }

    // A directory entry has no file handle and is refused; a link's content is its target text; a
    // regular file stays open inside IsoContent until that is destroyed.
    std::unique_ptr<ContentFile> openFile(const ImageEntry& entry, QString* error) override
    {
        auto* source = static_cast<IsoFileSource*>(entry.file.get());
        if (!source) {
            *error = QStringLiteral("its entry cannot be read");
            return nullptr;
        }
        struct stat status {};
        if (iso_file_source_lstat(source, &status) >= 0 && S_ISLNK(status.st_mode)) {
            std::string target(65536, '\0');
            // A result other than 1, such as a target longer than the buffer, refuses the link.
            if (iso_file_source_readlink(source, target.data(), target.size()) != 1) {
                *error = QStringLiteral("its link cannot be read");
                return nullptr;
            }
            // The QByteArray stops at the first NUL, so the content is exactly the target text.
            return memoryContent(QByteArray(target.c_str()));
        }
        const int opened = iso_file_source_open(source);
        if (opened < 0) {
            *error = libisofsMessage(opened);
            return nullptr;
        }
        // IsoContent keeps its own copy of the handle, so the source outlives the listing it came
        // from.
        return std::make_unique<IsoContent>(entry.file);
    }

private:
    // libisofs reads a file's content in order; a read at another offset
    // seeks first.
    class IsoContent final : public ContentFile {
    public:
        explicit IsoContent(std::shared_ptr<void> source) : m_held(std::move(source)) {}
        // Closes the open made by openFile.
        ~IsoContent() override { iso_file_source_close(source()); }
        IsoContent(const IsoContent&) = delete;
        IsoContent& operator=(const IsoContent&) = delete;

        std::int64_t read(std::int64_t offset, char* buffer, std::int64_t length) override
        {
            // Example: after reading 100 bytes at offset 0 the position is 100, so a read at 100
            // goes on without a seek and a read at 50 seeks first.
            if (offset != m_position) {
                if (iso_file_source_lseek(source(), offset, 0) < 0)
                    return -1;
                m_position = offset;
            }
            // libisofs reads at most a little under 2 GiB at a time.
            const int got = iso_file_source_read(source(), buffer, static_cast<size_t>(std::min<std::int64_t>(length, 1 << 30)));
            if (got < 0) {
                // The position after a failure is unknown: seek next time.
                m_position = -1;
                return -1;
            }
            m_position += got;
            return got;
        }

    private:
        IsoFileSource* source() const { return static_cast<IsoFileSource*>(m_held.get()); }
        std::shared_ptr<void> m_held;
        std::int64_t m_position = 0;
    };

    // held is made first so the child's reference is dropped on each early return. An entry whose
    // lstat fails, or that is neither directory, link nor regular file, is still listed with
    // ImageEntry's defaults and no handle, so openFile refuses it.
    void addEntry(IsoFileSource* child, std::vector<ImageEntry>& entries)
    {
        std::shared_ptr<void> held = holdSource(child);
        char* rawName = iso_file_source_get_name(child);
        if (!rawName)
            return;
        QByteArray name(rawName);
        // get_name returns a copy that the caller frees.
        std::free(rawName);
        if (m_names == IsoNames::Primary)
            name = primaryNameAsMounted(name);
        ImageEntry entry;
        entry.name = m_names == IsoNames::Primary ? nameFromNative(name) : recordedNameAsText(name);
        if (m_names == IsoNames::Joliet)
            entry.name = jolietNameAsMounted(entry.name);
        // The kernel never lists an entry whose name maps to nothing.
        if (entry.name.isEmpty())
            return;

        struct stat status {};
        if (iso_file_source_lstat(child, &status) >= 0) {
            entry.modified = static_cast<std::int64_t>(status.st_mtime);
            if (S_ISDIR(status.st_mode)) {
                entry.isDirectory = true;
                entry.directory = std::move(held);
            } else if (S_ISLNK(status.st_mode)) {
                entry.isSymbolicLink = true;
                entry.size = linkLength(child);
                entry.file = std::move(held);
            } else if (S_ISREG(status.st_mode)) {
                entry.size = static_cast<std::int64_t>(status.st_size);
                entry.file = std::move(held);
            }
        }
        entries.push_back(std::move(entry));
    }

    // A mounted Rock Ridge link is as long as its target text.
    static std::int64_t linkLength(IsoFileSource* link)
    {
        // A 4096-byte buffer is tried first and 65536 only when libisofs reports the path too
        // long; any other failure gives 0. Example: target "../lib" gives 6.
        for (std::size_t room : {std::size_t{4096}, std::size_t{65536}}) {
            std::string target(room, '\0');
            const int read = iso_file_source_readlink(link, target.data(), room);
            if (read == 1)
                return static_cast<std::int64_t>(std::strlen(target.c_str()));
            if (read != static_cast<int>(ISO_RR_PATH_TOO_LONG))
                return 0;
        }
        return 0;
    }

    ImageBlocks m_blocks;
    IsoDataSource* m_source = nullptr;
    IsoReadOpts* m_options = nullptr;
    IsoImageFilesystem* m_filesystem = nullptr;
    std::shared_ptr<void> m_root;
    IsoNames m_names = IsoNames::Primary;
    // First blocks of every directory listed so far, for the loop check in list; it lasts as long
    // as the tree.
    std::set<std::uint32_t> m_listedDirectories;
};

} // namespace

// names is optional; it is set only when the tree opens.
std::unique_ptr<ImageTree> openIsoTree(const QString& imagePath, bool hasJoliet, QString* error, IsoNames* names)
{
    initialiseLibisofs();
    auto tree = std::make_unique<IsoTree>(imagePath);
    if (!tree->open(hasJoliet, error))
        return nullptr;
    if (names)
        *names = tree->names();
    return tree;
}

} // namespace orvandel

#include "search/Duplicates.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace orvandel {

namespace {

// A hash of a name's case-folded form as UTF-8. ASCII names (the most
// part) fold byte by byte in a buffer reused from call to call; others
// through Qt's tables, which give ASCII letters the same fold.
std::size_t foldedNameHash(QByteArrayView utf8, QByteArray& buffer)
{
    bool ascii = true;
    for (const char byte : utf8)
        ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
    if (!ascii)
        return qHash(QString::fromUtf8(utf8).toCaseFolded().toUtf8());
    buffer.resize(utf8.size());
    char* out = buffer.data();
    for (const char byte : utf8)
        *out++ = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
    return qHash(QByteArrayView(buffer));
}

struct FileKey {
    std::int64_t size;
    std::size_t nameHash;
    std::int64_t id;
};

} // namespace

DuplicateRun findDuplicates(Catalogue* catalogue, std::int64_t minSize)
{
    DuplicateRun run;
    if (!catalogue)
        return run;

    // First pass: a small key per file; only files whose size and name hash
    // meet again can be copies, and only those are read in full.
    std::vector<FileKey> keys;
    QByteArray buffer;
    const bool read = catalogue->fileNamesAndSizes(minSize, [&](std::int64_t id, std::int64_t size,
                                                                QByteArrayView name) {
        keys.push_back({size, foldedNameHash(name, buffer), id});
    });
    if (!read)
        return run;
    std::sort(keys.begin(), keys.end(), [](const FileKey& a, const FileKey& b) {
        return a.size != b.size ? a.size < b.size : a.nameHash != b.nameHash ? a.nameHash < b.nameHash : a.id < b.id;
    });
    std::vector<std::int64_t> candidates;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t end = i + 1;
        while (end < keys.size() && keys[end].size == keys[i].size && keys[end].nameHash == keys[i].nameHash)
            ++end;
        if (end - i > 1)
            for (std::size_t k = i; k < end; ++k)
                candidates.push_back(keys[k].id);
        i = end;
    }
    keys = {};

    // Second pass: the candidates themselves, grouped by their real folded name.
    std::unordered_map<std::int64_t, QHash<QString, std::size_t>> groupsBySize;
    std::vector<DuplicateGroup> groups;
    const bool fetched = catalogue->entriesWithIds(std::move(candidates), [&](const SearchHit& hit) {
        QHash<QString, std::size_t>& byName = groupsBySize[hit.entry.size];
        const QString folded = hit.entry.name.toCaseFolded();
        auto found = byName.constFind(folded);
        if (found == byName.constEnd()) {
            found = byName.insert(folded, groups.size());
            DuplicateGroup group;
            group.name = hit.entry.name;
            group.size = hit.entry.size;
            groups.push_back(std::move(group));
        }
        groups[*found].copies.push_back(hit);
    });
    if (!fetched)
        return run;
    std::erase_if(groups, [](const DuplicateGroup& group) { return group.copies.size() < 2; });
    std::sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        if (a.wastedBytes() != b.wastedBytes())
            return a.wastedBytes() > b.wastedBytes();
        if (const int byName = a.name.compare(b.name, Qt::CaseInsensitive); byName != 0)
            return byName < 0;
        return a.copies.front().entry.id < b.copies.front().entry.id;
    });
    run.groups = std::move(groups);
    run.searched = true;
    return run;
}

} // namespace orvandel

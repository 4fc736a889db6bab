#include "core/search/Duplicates.h"

#include "core/catalogue/ChecksumTables.h"
#include "core/catalogue/LinkTables.h"
#include "core/catalogue/NameSearch.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

namespace orvandel {

namespace {

// A hash of a name's case-folded form, folded as QString::toCaseFolded
// folds, without an allocation per name: the name is decoded into a
// buffer kept from call to call and folded there.
class FoldedNameHasher {
public:
    std::size_t operator()(QByteArrayView utf8)
    {
        // UTF-16 never needs more code units than UTF-8 has bytes.
        m_buffer.resize(static_cast<std::size_t>(utf8.size()) + 1);
        char16_t* const begin = m_buffer.data();
        char16_t* const end =
            reinterpret_cast<char16_t*>(m_decoder.appendToBuffer(reinterpret_cast<QChar*>(begin), utf8));
        for (char16_t* c = begin; c < end; ++c) {
            if (QChar::isHighSurrogate(*c) && c + 1 < end && QChar::isLowSurrogate(c[1])) {
                const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c[0], c[1]));
                c[0] = QChar::highSurrogate(folded);
                c[1] = QChar::lowSurrogate(folded);
                ++c;
            } else {
                *c = static_cast<char16_t>(QChar::toCaseFolded(char32_t{*c}));
            }
        }
        return qHash(QStringView(begin, end - begin));
    }

private:
    // Stateless: a name cut off in the middle of a character must not spill into the next.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    std::vector<char16_t> m_buffer;
};

struct FileKey {
    std::int64_t size;
    std::size_t nameHash;
    std::int64_t id;
};

// Reads the links among ids into links and takes the symbolic ones out of ids.
bool leaveOutSymbolicLinks(const Catalogue& catalogue, std::vector<std::int64_t>& ids,
                           QHash<std::int64_t, LinkIdentity>& links)
{
    if (!linksOf(catalogue, ids, links))
        return false;
    std::erase_if(ids, [&](std::int64_t id) {
        const auto link = links.constFind(id);
        return link != links.constEnd() && link->symbolic;
    });
    return true;
}

// Replaces the name-and-size groups whose copies all have checksums by the
// groups of equal size and checksum, which also find copies under other names.
bool groupByContent(Catalogue& catalogue, std::int64_t minSize, std::vector<DuplicateGroup>& groups,
                    QHash<std::int64_t, LinkIdentity>& links)
{
    if (!hasChecksumTables(catalogue))
        return true;
    std::vector<std::int64_t> ids;
    for (const DuplicateGroup& group : groups) {
        for (const SearchHit& copy : group.copies)
            ids.push_back(copy.entry.id);
    }
    QHash<std::int64_t, QByteArray> sums;
    if (!checksumsOf(catalogue, ids, sums))
        return false;
    std::erase_if(groups, [&](const DuplicateGroup& group) {
        return std::all_of(group.copies.begin(), group.copies.end(),
                           [&](const SearchHit& copy) { return sums.contains(copy.entry.id); });
    });

    std::vector<std::int64_t> copyIds;
    if (!filesSharingChecksums(catalogue, minSize, copyIds))
        return false;
    // A link stored by an earlier version has the checksum of its target's name.
    if (!leaveOutSymbolicLinks(catalogue, copyIds, links))
        return false;
    QHash<std::int64_t, QByteArray> copySums;
    if (!checksumsOf(catalogue, copyIds, copySums))
        return false;
    std::map<std::pair<std::int64_t, QByteArray>, std::size_t> bySum;
    const std::size_t first = groups.size();
    const bool fetched = entriesWithIds(catalogue, std::move(copyIds), [&](const SearchHit& hit) {
        const auto key = std::make_pair(hit.entry.size, copySums.value(hit.entry.id));
        auto found = bySum.find(key);
        if (found == bySum.end()) {
            found = bySum.emplace(key, groups.size()).first;
            DuplicateGroup group;
            group.match = DuplicateGroup::Match::SameContent;
            group.name = hit.entry.name;
            group.size = hit.entry.size;
            groups.push_back(std::move(group));
        }
        groups[found->second].copies.push_back(hit);
    });
    // A copy removed meanwhile can leave a group of one, which is no group.
    groups.erase(std::remove_if(groups.begin() + static_cast<std::ptrdiff_t>(first), groups.end(),
                                [](const DuplicateGroup& group) { return group.copies.size() < 2; }),
                 groups.end());
    return fetched;
}

// The names of one file on one disk (the same device and inode, as the
// disk's walk met them) are one copy: the first stands for the file, the
// others go with it. Device numbers of two disks' walks say nothing of each
// other, so files of two disks are never one. A group left with one copy
// is dropped.
void joinNamesOfOneFile(std::vector<DuplicateGroup>& groups, const QHash<std::int64_t, LinkIdentity>& links)
{
    if (links.isEmpty())
        return;
    for (DuplicateGroup& group : groups) {
        std::map<std::tuple<DiskId, std::uint64_t, std::uint64_t>, std::size_t> fileAt;
        std::vector<SearchHit> copies;
        std::vector<std::vector<SearchHit>> otherNames;
        for (SearchHit& copy : group.copies) {
            const auto link = links.constFind(copy.entry.id);
            if (link != links.constEnd() && link->inode != 0) {
                const auto [at, first] =
                    fileAt.try_emplace(std::make_tuple(copy.disk.cdid, link->device, link->inode), copies.size());
                if (!first) {
                    if (otherNames.size() <= at->second)
                        otherNames.resize(at->second + 1);
                    otherNames[at->second].push_back(std::move(copy));
                    continue;
                }
            }
            copies.push_back(std::move(copy));
        }
        group.copies = std::move(copies);
        group.otherNames = std::move(otherNames);
    }
    std::erase_if(groups, [](const DuplicateGroup& group) { return group.copies.size() < 2; });
}

} // namespace

const std::vector<SearchHit>& DuplicateGroup::otherNamesOf(std::size_t copy) const
{
    static const std::vector<SearchHit> none;
    return copy < otherNames.size() ? otherNames[copy] : none;
}

QString duplicateMatchText(DuplicateGroup::Match match)
{
    return match == DuplicateGroup::Match::SameContent ? QStringLiteral("same content")
                                                       : QStringLiteral("name and size only");
}

DuplicateRun findDuplicates(Catalogue* catalogue, std::int64_t minSize)
{
    DuplicateRun run;
    if (!catalogue)
        return run;

    // First pass: a small key per file; only files whose size and name hash
    // meet again can be copies, and only those are read in full.
    std::vector<FileKey> keys;
    FoldedNameHasher hashOf;
    const bool read = fileNamesAndSizes(*catalogue, minSize, [&](std::int64_t id, std::int64_t size,
                                                                QByteArrayView name) {
        keys.push_back({size, hashOf(name), id});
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
    QHash<std::int64_t, LinkIdentity> links;
    if (!leaveOutSymbolicLinks(*catalogue, candidates, links))
        return run;

    // Second pass: the candidates themselves, grouped by their real folded name.
    std::unordered_map<std::int64_t, QHash<QString, std::size_t>> groupsBySize;
    std::vector<DuplicateGroup> groups;
    const bool fetched = entriesWithIds(*catalogue, std::move(candidates), [&](const SearchHit& hit) {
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
    if (!groupByContent(*catalogue, minSize, groups, links))
        return run;
    joinNamesOfOneFile(groups, links);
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

#include "search/Duplicates.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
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

} // namespace

DuplicateRun findDuplicates(Catalogue* catalogue, std::int64_t minSize)
{
    DuplicateRun run;
    if (!catalogue)
        return run;

    // First pass: a small key per file; only files whose size and name hash
    // meet again can be copies, and only those are read in full.
    std::vector<FileKey> keys;
    FoldedNameHasher hashOf;
    const bool read = catalogue->fileNamesAndSizes(minSize, [&](std::int64_t id, std::int64_t size,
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

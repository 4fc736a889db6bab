/*
 * Turns a cleaned term into a catalogue search and passes its hits on. Each searchText overload
 * wraps its callback in a HitSink and calls runSearch. runSearch parses the term and sends a
 * one-word plain term straight to searchNames. Any other term is compiled into a filter and a
 * check: the filter's rows are read whole, and each row that passes the check goes through
 * HitDelivery, which cuts it down to the sink's form. resultKeys gives hits their row keys by
 * keeping every key, while ResultKeyCheck gives the same answer per hit from an open-addressing
 * table of hashes and positions. foundText and collectingText make the status lines.
 */
#include "core/search/SearchRun.h"

#include "core/catalogue/NameSearch.h"
#include "core/catalogue/Sqlite.h"
#include "core/search/SearchQuery.h"
#include "core/text/SizeText.h"

#include <QCoreApplication>
#include <QSet>

#include <charconv>
#include <iterator>

namespace orvandel {

SearchRun searchCatalogue(Catalogue* catalogue, const QString& term)
{
    SearchRun run;
    // searched stays false for a null catalogue; otherwise it is whatever searchNames reports.
    run.searched = catalogue &&
                   searchNames(*catalogue, term, HitSink(std::in_place_index<0>, [&run](const SearchHit& hit) {
                                   run.hits.push_back(hit);
                               }));
    return run;
}

namespace {

// Hands a hit that a query's check let through to sink, as far as sink takes it.
class HitDelivery {
public:
    explicit HitDelivery(const HitSink& sink) : m_sink(sink) {}

    void operator()(const SearchHit& hit)
    {
        // Each branch serves one alternative of the HitSink variant: index 0 takes the whole hit,
        // 1 a HitBrief, 2 a HitBytes.
        if (const auto* whole = std::get_if<std::function<void(const SearchHit&)>>(&m_sink)) {
            (*whole)(hit);
        } else if (const auto* brief = std::get_if<std::function<void(const HitBrief&)>>(&m_sink)) {
            // m_brief and m_bytes are refilled for every hit, so a callee that keeps the reference
            // sees it overwritten by the next hit.
            m_brief.id = hit.entry.id;
            m_brief.cdid = hit.disk.cdid.text();
            m_brief.fullPath = hit.entry.fullPath;
            m_brief.size = hit.entry.size;
            (*brief)(m_brief);
        } else {
            m_bytes.id = hit.entry.id;
            m_bytes.cdid = hit.disk.cdid;
            // m_path is reused for every hit, and the view in m_bytes points into it, so that view
            // holds only until the next hit arrives.
            m_path.clear();
            appendUtf8(m_path, hit.entry.fullPath);
            m_bytes.fullPath = QByteArrayView(m_path.data(), static_cast<qsizetype>(m_path.size()));
            m_bytes.size = hit.entry.size;
            std::get<std::function<void(const HitBytes&)>>(m_sink)(m_bytes);
        }
    }

private:
    // A reference: the sink given to runSearch outlives every call made during that search.
    const HitSink& m_sink;
    HitBrief m_brief;
    HitBytes m_bytes;
    std::string m_path;
};

// Every form of searchText: a plain term of one word is Find itself, read
// only as far as sink takes each hit; anything else is a query whose rows
// are read whole, checked, and handed over as far as sink takes them.
SearchRun runSearch(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options, const HitSink& sink)
{
    SearchRun run;
    ParsedQuery parsed = parseSearchText(cleaned, options.wordsInAnyOrder);
    // A term that is too short or cannot be read returns with searched false and the reason in
    // refusal.
    if (!parsed.query) {
        run.refusal = parsed.error.message;
        return run;
    }
    // A null catalogue returns with searched false and no refusal.
    if (!catalogue)
        return run;
    // A plain term of one word skips the compiled check and goes to the caller's sink directly, so
    // a brief or bytes sink gets only what searchNames reads for it.
    if (!isQueryText(cleaned) && parsed.query->words.size() == 1) {
        run.searched = searchNames(*catalogue, parsed.query->words.front(), sink);
        return run;
    }
    std::vector<DiskRecord> disks;
    // The disk list is read only when disk: is used; if reading it fails, searched stays false.
    if (!parsed.query->disks.isEmpty() && !catalogue->disks(disks))
        return run;
    const CompiledQuery compiled(std::move(*parsed.query), disks, options.dateLocale);
    // When no row can match, the result is an empty answer (searched true), not a failure.
    if (!compiled.canMatch()) {
        run.searched = true;
        return run;
    }
    HitDelivery deliver(sink);
    // The inner sink takes whole hits (index 0) because matches needs every field; only what
    // passes is trimmed for the caller's sink.
    run.searched = searchNames(*catalogue, compiled.filter(),
                               HitSink(std::in_place_index<0>, [&](const SearchHit& hit) {
                                   if (compiled.matches(hit))
                                       deliver(hit);
                               }));
    return run;
}

} // namespace

SearchRun searchText(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options)
{
    std::vector<SearchHit> hits;
    // Hits are collected locally and kept only when searched is true, so a run that fails partway
    // returns none.
    SearchRun run = searchText(catalogue, cleaned, options, [&hits](const SearchHit& hit) { hits.push_back(hit); });
    if (run.searched)
        run.hits = std::move(hits);
    return run;
}

SearchRun searchText(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options,
                     const std::function<void(const SearchHit&)>& onHit)
{
    return runSearch(catalogue, cleaned, options, HitSink(std::in_place_index<0>, onHit));
}

SearchRun searchText(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options,
                     const std::function<void(const HitBrief&)>& onHit)
{
    return runSearch(catalogue, cleaned, options, HitSink(std::in_place_index<1>, onHit));
}

SearchRun searchText(Catalogue* catalogue, const QString& cleaned, const SearchOptions& options,
                     const std::function<void(const HitBytes&)>& onHit)
{
    return runSearch(catalogue, cleaned, options, HitSink(std::in_place_index<2>, onHit));
}

std::vector<QString> resultKeys(const std::vector<SearchHit>& hits)
{
    std::vector<QString> keys;
    keys.reserve(hits.size());
    QSet<QString> used;
    used.reserve(static_cast<qsizetype>(hits.size()));
    for (const SearchHit& hit : hits) {
        // Example: two hits on the same disk and path with ids 7 and 9 get keys cdid-text+path and
        // "#9".
        QString key = hit.disk.cdid.text() + hit.entry.fullPath;
        if (used.contains(key))
            key = QLatin1Char('#') + QString::number(hit.entry.id);
        used.insert(key);
        keys.push_back(std::move(key));
    }
    return keys;
}

ResultKeyCheck::ResultKeyCheck(std::function<QString(std::size_t position)> earlierKey)
    : m_earlierKey(std::move(earlierKey))
{
}

void ResultKeyCheck::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    // The table starts at 1024 slots and doubles, so its size stays a power of two and mask can
    // replace a modulo.
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position == 0)
            continue;
        // Entries are reinserted by their stored hash with linear probing; no key text is needed.
        std::size_t at = slot.hash & mask;
        while (m_slots[at].position != 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

bool ResultKeyCheck::take(const QString& key)
{
    m_bytes.clear();
    appendUtf8(m_bytes, key);
    // The key's text is already at hand, so key() just returns it.
    return takeBytes([&key] { return key; });
}

bool ResultKeyCheck::take(DiskId cdid, QByteArrayView fullPath)
{
    m_bytes.clear();
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), cdid.value());
    // The key's bytes are the decimal digits of the disk number followed by the path: value 42 and
    // path "a/b" give "42a/b".
    m_bytes.append(digits, written.ptr);
    // A key is text: bytes that are not UTF-8 are hashed as the text they
    // make, so that they meet the same key however it came.
    if (fullPath.isValidUtf8())
        m_bytes.append(fullPath.data(), static_cast<std::size_t>(fullPath.size()));
    else
        appendUtf8(m_bytes, QString::fromUtf8(fullPath));
    // The text is rebuilt from m_bytes only when a hash matches an earlier one.
    return takeBytes([this] { return QString::fromUtf8(m_bytes.data(), static_cast<qsizetype>(m_bytes.size())); });
}

template <typename MakeKey>
bool ResultKeyCheck::takeBytes(const MakeKey& key)
{
    // Every call advances the position, whether or not the key is taken, so positions follow the
    // hits in order; the slot stores position + 1 because 0 marks a free slot.
    const std::size_t position = m_next++;
    // Keeps the table at most half full, so every probe reaches a free slot. The first call grows
    // 0 slots to 1024; with 1024 slots and 512 taken, (512+1)*2 = 1026 > 1024 grows it to 2048.
    if ((m_taken + 1) * 2 > m_slots.size())
        grow();
    const std::size_t full = qHash(QByteArrayView(m_bytes.data(), static_cast<qsizetype>(m_bytes.size())),
                                   std::size_t{0x9e3779b97f4a7c15u});
    // The hash is folded to 32 bits so a slot stays eight bytes.
    const auto hash = static_cast<std::uint32_t>(full ^ (full >> 32));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    for (; m_slots[at].position != 0; at = (at + 1) & mask) {
        // Equal hashes alone do not prove a repeat: earlierKey gives the earlier text to compare.
        // Without earlierKey, a hash match never counts as a repeat.
        if (m_slots[at].hash == hash && m_earlierKey && m_earlierKey(m_slots[at].position - 1) == key())
            return false;
    }
    // A key that only shares a hash takes the next free slot along.
    m_slots[at] = Slot{hash, static_cast<std::uint32_t>(position + 1)};
    ++m_taken;
    return true;
}

QString foundText(qsizetype count)
{
    return QCoreApplication::translate("SearchRun", "Found %1 Items").arg(count);
}

QString collectingText(qsizetype position, qsizetype count, std::int64_t totalBytes)
{
    // The percentage is position over count, rounded: 250 of 1000 shows 25%.
    return QCoreApplication::translate("SearchRun", "Collecting Search results... %1 from %2, %3%, %4")
        .arg(position)
        .arg(count)
        .arg(qRound64(100.0 * static_cast<double>(position) / static_cast<double>(count)))
        .arg(sizeText(static_cast<double>(totalBytes)));
}

} // namespace orvandel

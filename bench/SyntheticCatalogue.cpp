/*
 * Builds a deterministic benchmark catalogue. For each disk it adds a disk record, streams that
 * disk's entries through an EntryWriter and commits once. A running count across all disks picks
 * each name's word and the rare word, so the word shares hold over the whole catalogue, not per
 * disk.
 */
#include "SyntheticCatalogue.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/EntryWriter.h"

#include <QFile>

namespace orvandel::bench {

namespace {

// Indexed by the running entry count modulo 10. kBroadWord is first, so entries 0, 10, 20 and so
// on carry it.
const QString kWords[] = {kBroadWord,           QStringLiteral("Ärzte"),   QStringLiteral("photo"),
                          QStringLiteral("música"), QStringLiteral("Report"),  QStringLiteral("Übersicht"),
                          QStringLiteral("backup"), QStringLiteral("Данные"), QStringLiteral("track"),
                          QStringLiteral("Konzert")};

} // namespace

bool buildSyntheticCatalogue(const QString& path, const std::vector<int>& entriesPerDisk)
{
    // Removing any old file first means the build always starts from a new empty catalogue.
    QFile::remove(path);
    QString error;
    if (!Catalogue::createEmpty(path, &error))
        return false;
    auto catalogue = Catalogue::open(path, &error);
    if (!catalogue)
        return false;

    constexpr int kFilesPerDirectory = 50;
    long long global = 0;
    for (std::size_t d = 0; d < entriesPerDisk.size(); ++d) {
        // Spread serials over the whole signed range so negative ones are included.
        const auto serial = static_cast<std::int32_t>(static_cast<std::uint32_t>(d) * 2654435761u);
        const auto cdid = catalogue->addDisk(serial, QStringLiteral("DISK_%1").arg(d), {});
        if (!cdid)
            return false;
        auto writer = EntryWriter::forDisk(*catalogue, *cdid);
        QString directory;
        for (int e = 0; e < entriesPerDisk[d]; ++e, ++global) {
            const QString& word = kWords[global % 10];
            // With kRareEvery at 20,000, the rare word is added where the running count is 10,000,
            // 30,000, 50,000 and so on.
            const QString extra = global % kRareEvery == kRareEvery / 2 ? QLatin1Char(' ') + kRareWord : QString();
            NewEntry entry;
            entry.date = QStringLiteral("14/03/2009 12:%1:00").arg(e % 60, 2, 10, QLatin1Char('0'));
            // Every fiftieth entry of a disk is a directory, and its level cycles from 0 to 3. A
            // level-0 directory starts a new chain under the disk root, and the others nest under
            // the previous directory. Entries 0, 50, 100 and 150 thus give paths one to four deep,
            // and entry 200 starts again at the root.
            if (e % kFilesPerDirectory == 0) {
                const int level = (e / kFilesPerDirectory) % 4;
                entry.name = QStringLiteral("%1 folder %2%3").arg(word).arg(e).arg(extra);
                entry.type = EntryType::Directory;
                directory = (level == 0 ? QString() : directory) + QLatin1Char('\\') + entry.name;
                entry.fullPath = directory;
            } else {
                entry.name = QStringLiteral("%1 %2%3.dat").arg(word).arg(e).arg(extra);
                entry.type = EntryType::File;
                // Files take the current directory's path, and sizes grow with the entry index:
                // entry 3 is 12,297 bytes.
                entry.size = static_cast<std::int64_t>(e) * 4099;
                entry.fullPath = directory + QLatin1Char('\\') + entry.name;
            }
            // A failed add or commit returns false at once, leaving the partly filled catalogue at
            // path.
            if (!writer->add(entry))
                return false;
        }
        if (!writer->commit())
            return false;
    }
    return true;
}

} // namespace orvandel::bench

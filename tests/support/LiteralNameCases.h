#pragma once

#include "support/TempCatalogue.h"

#include <QStringList>

#include <vector>

namespace orvandel::testing {

// One disk's entries whose names hold "%", "_", "'" or a double quote, each
// beside names that differ only by lacking it: a search that drops or
// widens one of these characters finds the wrong neighbour.
inline std::vector<NewEntry> literalNameEntries()
{
    return {directory(QStringLiteral("\\Music")),
            file(QStringLiteral("\\Music\\Don't Stop.mp3"), 1),
            file(QStringLiteral("\\Music\\Dont Stop.mp3"), 2),
            file(QStringLiteral("\\Music\\100% pure.flac"), 3),
            file(QStringLiteral("\\Music\\1000 pure.flac"), 4),
            file(QStringLiteral("\\my_file.txt"), 5),
            file(QStringLiteral("\\myfile.txt"), 6),
            file(QStringLiteral("\\my-file.txt"), 7),
            file(QStringLiteral("\\say \"hi\".txt"), 8),
            file(QStringLiteral("\\say hi.txt"), 9),
            file(QStringLiteral("\\a%_'\"b.bin"), 10),
            directory(QStringLiteral("\\Photos")),
            file(QStringLiteral("\\Photos\\IMG_5678.JPG"), 11),
            file(QStringLiteral("\\Photos\\IMG1234.JPG"), 12),
            directory(QStringLiteral("\\Logs")),
            file(QStringLiteral("\\Logs\\final_0.log"), 13),
            file(QStringLiteral("\\Logs\\final_01.log"), 14),
            file(QStringLiteral("\\Logs\\final0.log"), 15),
            file(QStringLiteral("\\Logs\\final 0.log"), 16)};
}

// A term as typed and the names it finds among literalNameEntries().
struct LiteralNameCase {
    const char* typed;
    std::vector<const char*> names; // in any order; none when nothing is found

    QStringList sortedNames() const
    {
        QStringList sorted;
        for (const char* name : names)
            sorted << QString::fromUtf8(name);
        sorted.sort();
        return sorted;
    }
};

// Plain terms first (the command line's front answers those itself), then queries.
inline const std::vector<LiteralNameCase> kLiteralNameCases = {
    {"my_file", {"my_file.txt"}},
    {"MY_FILE", {"my_file.txt"}},
    {"don't", {"Don't Stop.mp3"}},
    {"100%", {"100% pure.flac"}},
    {"say \"hi\"", {"say \"hi\".txt"}},
    {"\"hi\"", {"say \"hi\".txt"}},
    {"final_0", {"final_0.log", "final_01.log"}},
    {"%_'", {"a%_'\"b.bin"}},
    {"_'\"", {"a%_'\"b.bin"}},
    {"my_files", {}},
    {"IMG_????.JPG", {"IMG_5678.JPG"}},
    {"IMG????.JPG", {"IMG1234.JPG"}},
    {"img_*", {"IMG_5678.JPG"}},
    {"final?0.log", {"final 0.log", "final_0.log"}},
    {"*%*", {"100% pure.flac", "a%_'\"b.bin"}},
    {"*.txt -_", {"my-file.txt", "myfile.txt", "say \"hi\".txt", "say hi.txt"}},
    {"' ext:mp3", {"Don't Stop.mp3"}},
    {"\"hi\" ext:txt", {"say \"hi\".txt"}},
};

// The name at the end of a stored path.
inline QString nameOfPath(const QString& fullPath)
{
    return fullPath.section(QLatin1Char('\\'), -1);
}

} // namespace orvandel::testing

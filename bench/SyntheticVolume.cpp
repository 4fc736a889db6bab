/*
 * Builds the synthetic directory tree with raw POSIX calls, counting each directory and each file
 * as one entry until the requested count is reached.
 */
#include "SyntheticVolume.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::bench {

bool buildSyntheticVolume(const QString& root, int entries)
{
    QDir().mkpath(root);
    const char* words[] = {"Urlaub Ärzte", "música nueva", "Übersicht", "track list", "Данные архив"};
    QByteArray parents[4];
    int made = 0;
    // Each directory is followed by up to 99 files, so each group is 100 entries and 100,000
    // entries make 1,000 directories. Level d modulo 4 is 0 under root; other levels go under the
    // last directory made at the level above.
    for (int d = 0; made < entries; ++d) {
        const int level = d % 4;
        const QByteArray base = level == 0 ? QFile::encodeName(root) : parents[level - 1];
        const QByteArray directory = base + "/" + words[d % 5] + " " + QByteArray::number(d);
        // mkdir fails on an existing directory, so root must not already hold the tree.
        if (::mkdir(directory.constData(), 0755) != 0)
            return false;
        parents[level] = directory;
        ++made;
        for (int f = 0; f < 99 && made < entries; ++f, ++made) {
            const QByteArray file = directory + "/" + words[(d + f) % 5] + " " + QByteArray::number(f) + ".dat";
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                return false;
            // Every seventh file of a directory, from f = 0, gets ten bytes; the rest stay empty.
            if (f % 7 == 0 && ::write(fd, "0123456789", 10) != 10) {
                ::close(fd);
                return false;
            }
            ::close(fd);
        }
    }
    return true;
}

} // namespace orvandel::bench

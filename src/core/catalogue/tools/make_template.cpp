// Writes the empty catalogue template (archive.temp) with the program's own
// schema code, so no binary database is kept in the source tree.

#include "core/catalogue/Catalogue.h"

#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QFile::remove(output);
    QString error;
    if (!orvandel::Catalogue::createEmpty(output, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

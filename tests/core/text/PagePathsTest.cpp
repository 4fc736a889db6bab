/*
 * Checks how the help and donate page paths are built from the program directory, and how a page
 * path becomes a URL. The parameterised cases require exactly one separator between the directory
 * and the file name, whether or not the directory already ends in '/' or '\\'. The last test
 * requires the URL to round-trip to the same local file.
 */
#include "core/text/PagePaths.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace orvandel;

namespace {

// name titles the generated test, directory is the input, and help and donate are the full paths
// expected from it.
struct PathCase {
    const char* name;
    QString directory;
    QString help;
    QString donate;
};

void PrintTo(const PathCase& pathCase, std::ostream* out)
{
    *out << pathCase.name;
}

class PagePaths : public ::testing::TestWithParam<PathCase> {};

} // namespace

// A directory that already ends in a separator gets no second one: "/" gives "/help.htm", not
// "//help.htm".
TEST_P(PagePaths, JoinThePageToTheProgramDirectoryWithOneSeparator)
{
    EXPECT_EQ(helpPagePath(GetParam().directory), GetParam().help);
    EXPECT_EQ(donatePagePath(GetParam().directory), GetParam().donate);
}

// The last argument names each instance after its case, so names must stay unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Directories, PagePaths,
    ::testing::Values(
        PathCase{"Plain", QStringLiteral("/opt/orvandel"), QStringLiteral("/opt/orvandel/help.htm"),
                 QStringLiteral("/opt/orvandel/Donate.htm")},
        // Spaces stay as they are: the path is one argument and is never quoted.
        PathCase{"WithSpaces", QStringLiteral("/home/ann/My Disk Tools/bin"),
                 QStringLiteral("/home/ann/My Disk Tools/bin/help.htm"),
                 QStringLiteral("/home/ann/My Disk Tools/bin/Donate.htm")},
        PathCase{"Root", QStringLiteral("/"), QStringLiteral("/help.htm"), QStringLiteral("/Donate.htm")},
        PathCase{"DriveRoot", QStringLiteral("C:/"), QStringLiteral("C:/help.htm"),
                 QStringLiteral("C:/Donate.htm")},
        PathCase{"DriveRootBackslash", QStringLiteral("D:\\"), QStringLiteral("D:\\help.htm"),
                 QStringLiteral("D:\\Donate.htm")},
        PathCase{"TrailingSeparator", QStringLiteral("/usr/lib/orvandel/"),
                 QStringLiteral("/usr/lib/orvandel/help.htm"), QStringLiteral("/usr/lib/orvandel/Donate.htm")},
        PathCase{"UnicodeAndPunctuation", QStringLiteral(u"/srv/Ärchiv #2 (100%)"),
                 QStringLiteral(u"/srv/Ärchiv #2 (100%)/help.htm"),
                 QStringLiteral(u"/srv/Ärchiv #2 (100%)/Donate.htm")}),
    [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

// A path handed to the browser as a plain URL string would lose everything
// after a '#' (read as a fragment) or misread "%20"; the page URL must name
// exactly the file, whatever the directory is called.
TEST(PageUrl, NamesExactlyTheFileWhateverTheDirectoryHolds)
{
    // Each path holds something a URL parser treats specially: a space, '#', "%20", '?' or
    // non-ASCII letters. The last is the root alone.
    const QStringList paths = {
        QStringLiteral("/home/ann/My Disk Tools/bin/help.htm"),
        QStringLiteral("/srv/disks #2/help.htm"),
        QStringLiteral("/srv/100%20done/help.htm"),
        QStringLiteral("/srv/what?/help.htm"),
        QStringLiteral(u"/home/zoë/Ärchiv/Donate.htm"),
        QStringLiteral("/help.htm"),
    };
    for (const QString& path : paths) {
        const QUrl url = pageUrl(path);
        EXPECT_TRUE(url.isLocalFile()) << path.toStdString();
        EXPECT_EQ(url.toLocalFile(), path);
        EXPECT_FALSE(url.hasFragment()) << path.toStdString();
        EXPECT_FALSE(url.hasQuery()) << path.toStdString();
        // Encoding and then decoding again must give back the same path, so the URL can be passed
        // on as text without losing the file it names.
        const QByteArray encoded = url.toEncoded();
        EXPECT_FALSE(encoded.contains(' ')) << encoded.constData();
        EXPECT_EQ(QUrl::fromEncoded(encoded).toLocalFile(), path);
    }
}

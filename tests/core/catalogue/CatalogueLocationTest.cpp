/*
 * Tests how the program settles where its catalogue and its template live. `archivePathFor` joins
 * a directory and `archive.mdb`. `resolveStartupPaths` reads the command line against a program
 * directory and a user data directory. `defaultCatalogueDirectory` turns to user data when the
 * program directory cannot be written. `isInstalledLayout` and `shippedFilesDirectory` tell an
 * installed PREFIX/bin from a self-contained folder by where `archive.temp` lies. Each case builds
 * its trees in temporary directories, so the cases share no state.
 */
#include "core/catalogue/StartupPaths.h"
#include "core/catalogue/CatalogueLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;

// Raw C strings keep the cases literal; the test turns them into QString itself.
struct PathCase {
    const char* directory;
    const char* expected;
};

class ArchivePathFor : public ::testing::TestWithParam<PathCase> {};

TEST_P(ArchivePathFor, AddsOneSeparatorOnlyWhenMissing)
{
    EXPECT_EQ(archivePathFor(QString::fromUtf8(GetParam().directory)), QString::fromUtf8(GetParam().expected));
}

// A trailing separator of either kind is not doubled: "D:\\" gives "D:\archive.mdb", while
// "C:/Tools" gets a '/' added because it ends in neither.
INSTANTIATE_TEST_SUITE_P(Directories, ArchivePathFor,
                         ::testing::Values(PathCase{"/opt/orvandel", "/opt/orvandel/archive.mdb"},
                                           PathCase{"/opt/orvandel/", "/opt/orvandel/archive.mdb"},
                                           PathCase{"/", "/archive.mdb"},
                                           PathCase{"D:\\", "D:\\archive.mdb"},
                                           PathCase{"C:/Tools", "C:/Tools/archive.mdb"}),
                         [](const ::testing::TestParamInfo<PathCase>& param) {
                             // The paths hold characters that gtest does not allow in test names,
                             // so the cases are named Case0 to Case4 by their index.
                             return "Case" + std::to_string(param.index);
                         });

TEST(StartupPaths, DefaultsToTheProgramsDirectory)
{
    QTemporaryDir program;
    // The template sits in no share folder, so both paths land beside the program.
    const StartupPaths paths = resolveStartupPaths({QStringLiteral("orvandel")}, program.path(), QStringLiteral("/x"));
    EXPECT_TRUE(paths.error.isEmpty());
    EXPECT_EQ(paths.archivePath, program.path() + QStringLiteral("/archive.mdb"));
    EXPECT_EQ(paths.templatePath, program.path() + QStringLiteral("/archive.temp"));
}

TEST(StartupPaths, ArchiveOptionNamesAnotherCatalogue)
{
    QTemporaryDir other;
    const QString wanted = other.filePath(QStringLiteral("mine.mdb"));
    const StartupPaths paths =
        resolveStartupPaths({QStringLiteral("orvandel"), QStringLiteral("--archive"), wanted}, QStringLiteral("/usr/bin"),
                            QStringLiteral("/x"));
    EXPECT_EQ(paths.archivePath, wanted);
}

TEST(StartupPaths, UnknownOptionIsAnError)
{
    const StartupPaths paths =
        resolveStartupPaths({QStringLiteral("orvandel"), QStringLiteral("--bogus")}, QStringLiteral("/usr/bin"),
                            QStringLiteral("/x"));
    EXPECT_FALSE(paths.error.isEmpty());
}

TEST(DefaultCatalogueDirectory, ReadOnlyProgramDirectoryFallsBackToUserData)
{
    // Root ignores permission bits, so the program directory would stay writable and the fallback
    // could not be reached.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only directories";
    QTemporaryDir program;
    QTemporaryDir home;
    // Owner read and execute only, so nothing can be created in it; write permission is restored
    // at the end so that QTemporaryDir can remove the folder.
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString userData = home.filePath(QStringLiteral("data/Orvandel"));
    // The fallback must create the user data folder, which the next line checks.
    EXPECT_EQ(defaultCatalogueDirectory(program.path(), userData), userData);
    EXPECT_TRUE(QDir(userData).exists());
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(DefaultCatalogueDirectory, WritableProgramDirectoryIsUsed)
{
    QTemporaryDir program;
    // A user data path that does not exist shows that the fallback is not touched when the program
    // directory is writable.
    EXPECT_EQ(defaultCatalogueDirectory(program.path(), QStringLiteral("/nonexistent/x")), program.path());
}

namespace {

// PREFIX/bin holding a program and, unless withTemplate is false, PREFIX/share/orvandel holding its template.
struct InstalledTree {
    // Builds bin and share/orvandel under a temporary prefix; the template in share is what makes
    // the tree look installed.
    explicit InstalledTree(bool withTemplate = true)
    {
        QDir(prefix.path()).mkpath(QStringLiteral("bin"));
        QDir(prefix.path()).mkpath(QStringLiteral("share/orvandel"));
        if (withTemplate)
            touch(prefix.filePath(QStringLiteral("share/orvandel/archive.temp")));
    }
    // Creates an empty file; a failed open ends only this helper, while the test still fails.
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString bin() const { return prefix.filePath(QStringLiteral("bin")); }
    QString shared() const { return prefix.filePath(QStringLiteral("share/orvandel")); }
    QTemporaryDir prefix;
};

} // namespace

// A writable bin does not keep the catalogue beside the program once the layout counts as
// installed.
TEST(InstalledLayout, TheTemplateComesFromShareAndTheCatalogueFromUserDataEvenWhenBinIsWritable)
{
    InstalledTree tree;
    QTemporaryDir home;
    const QString userData = home.filePath(QStringLiteral("data/Orvandel"));
    EXPECT_TRUE(isInstalledLayout(tree.bin()));
    EXPECT_EQ(shippedFilesDirectory(tree.bin()), tree.shared());
    const StartupPaths paths = resolveStartupPaths({QStringLiteral("orvandel")}, tree.bin(), userData);
    EXPECT_EQ(paths.templatePath, tree.shared() + QStringLiteral("/archive.temp"));
    EXPECT_EQ(paths.archivePath, userData + QStringLiteral("/archive.mdb"));
    EXPECT_TRUE(QDir(userData).exists());
}

TEST(InstalledLayout, AProgramWithItsTemplateBesideItStaysSelfContained)
{
    // A build or a copy run in place inside a tree that also has an install.
    InstalledTree tree;
    // A template beside the program outweighs the one in share, so nothing is taken from the
    // install.
    InstalledTree::touch(tree.bin() + QStringLiteral("/archive.temp"));
    EXPECT_FALSE(isInstalledLayout(tree.bin()));
    EXPECT_EQ(shippedFilesDirectory(tree.bin()), tree.bin());
    EXPECT_EQ(defaultCatalogueDirectory(tree.bin(), QStringLiteral("/nonexistent/x")), tree.bin());
}

TEST(InstalledLayout, NoTemplateAnywhereLeavesEverythingBesideTheProgram)
{
    // With no template anywhere, the tree counts as self-contained.
    InstalledTree tree(false);
    EXPECT_FALSE(isInstalledLayout(tree.bin()));
    EXPECT_EQ(shippedFilesDirectory(tree.bin()), tree.bin());
}

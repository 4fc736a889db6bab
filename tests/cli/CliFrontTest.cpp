// orvandel-cli answers a plain name search itself, without Qt, and hands
// every other command line to orvandel-cli-catalogue: whichever program
// answers, the user sees the same lines, messages and exit code.

#include "core/catalogue/PlainCatalogue.h"
#include "core/catalogue/PlainNameSearch.h"
#include "core/text/TerminalText.h"

#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/Schema.h"
#include "core/catalogue/Sqlite.h"
#include "core/text/VisibleText.h"
#include "support/LiteralNameCases.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::TempCatalogue;

namespace {

struct Answer {
    int exit = -1;
    QByteArray out;
    QByteArray err;
    bool operator==(const Answer&) const = default;
};

void PrintTo(const Answer& answer, std::ostream* os)
{
    *os << "exit " << answer.exit << ", out \"" << answer.out.toStdString() << "\", err \""
        << answer.err.toStdString() << "\"";
}

Answer run(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QString front()
{
    return QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli");
}

QString fullProgram()
{
    return QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli-catalogue");
}

// Rows written as another program might have written them: bytes that are
// not UTF-8, and a row whose disk is gone. Each enters the name index as
// the entry writer would enter it.
void addForeignRows(const QString& path)
{
    Database db;
    ASSERT_TRUE(db.open(path, SQLITE_OPEN_READWRITE));
    ASSERT_TRUE(db.exec(
        "INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size) VALUES "
        "(1, CAST(X'5265706F7274FF2E747874' AS TEXT), '1/2/2003', CAST(X'5C52657FFF706F72742E747874' AS TEXT), 1, 5), "
        "(1, CAST(X'E282AC5245504F5254E2' AS TEXT), CAST(X'31F0' AS TEXT), CAST(X'5CE282AC5245504F5254E2' AS TEXT), 1, 6), "
        "(999, 'report of a removed disk.txt', '1/2/2003', '\\report of a removed disk.txt', 1, 7);"
        "INSERT INTO FileNames (rowid, Name) SELECT ID, Name FROM Files ORDER BY ID DESC LIMIT 3;"));
}

class CliFront : public ::testing::Test {
protected:
    void SetUp() override
    {
        using orvandel::testing::directory;
        using orvandel::testing::file;
        m_catalogue.addDisk(
            11, QStringLiteral("FIRST"), QString(),
            {directory(QStringLiteral("\\Reports")), file(QStringLiteral("\\Reports\\Annual REPORT 2014.pdf"), 1200),
             file(QStringLiteral("\\Reports\\report.txt"), 0), directory(QStringLiteral("\\Reports\\old reports")),
             // Kelvin sign and long s fold to k and s, so these hold "kelvin" and "grass".
             file(QStringLiteral("\\Reports\\\u212Aelvin scale.txt"), 3),
             file(QStringLiteral("\\Gra\u017Fs report.txt"), 4),
             // Names a terminal would act on.
             file(QStringLiteral("\\evil\x1b[31m report.txt"), 5), file(QStringLiteral("\\report\u202Etxt.exe"), 6),
             file(QStringLiteral("\\\u65E5\u672C report \u8A9E.txt"), 7, QStringLiteral("14/03/2009 12:01:00")),
             // Characters the search once took out of every term.
             file(QStringLiteral("\\Reports\\it's 100%_\"final\" report.txt"), 10)});
        m_catalogue.addDisk(12, QStringLiteral("SECOND"), QStringLiteral("Backups"),
                            {file(QStringLiteral("\\REPORT.TXT"), 8), file(QStringLiteral("\\a b c d.txt"), 9)});
        m_catalogue.close();
        addForeignRows(m_catalogue.path());
    }

    TempCatalogue m_catalogue;
};

// The front's answer for every plain term equals the full program's, and
// every other command line reaches the full program unchanged.
TEST_F(CliFront, AnswersAsTheFullProgramDoes)
{
    const QString archive = m_catalogue.path();
    const std::vector<QStringList> commandLines{
        {QStringLiteral("search"), QStringLiteral("report")},
        {QStringLiteral("search"), QStringLiteral("REPORT")},
        {QStringLiteral("search"), QStringLiteral("  re%po_rt'  ")},
        {QStringLiteral("search"), QStringLiteral("it's")},
        {QStringLiteral("search"), QStringLiteral("%_\"")},
        {QStringLiteral("search"), QStringLiteral("\"FINAL\" rep")},
        {QStringLiteral("search"), QStringLiteral("100% ")},
        {QStringLiteral("search"), QStringLiteral("kelvin")},
        {QStringLiteral("search"), QStringLiteral("grass")},
        {QStringLiteral("search"), QStringLiteral("b c")},
        {QStringLiteral("search"), QStringLiteral("rt.t")},
        {QStringLiteral("search"), QStringLiteral("-ss")},
        {QStringLiteral("search"), QStringLiteral("nothing like this")},
        // Handed over: too short, a query, not ASCII, JSON, other commands, usage errors.
        {QStringLiteral("search"), QStringLiteral("re")},
        {QStringLiteral("search"), QStringLiteral("*.txt")},
        {QStringLiteral("search"), QStringLiteral("\u65E5\u672C r")},
        {QStringLiteral("--json"), QStringLiteral("search"), QStringLiteral("report")},
        {QStringLiteral("search")},
        {QStringLiteral("search"), QStringLiteral("report"), QStringLiteral("extra")},
        {QStringLiteral("search"), QStringLiteral("report"), QStringLiteral("-o"), QStringLiteral("x")},
        {QStringLiteral("list")},
        {QStringLiteral("tree"), QStringLiteral("1")},
        {QStringLiteral("--bogus"), QStringLiteral("search"), QStringLiteral("report")},
    };
    for (const QStringList& commandLine : commandLines) {
        SCOPED_TRACE(commandLine.join(QLatin1Char(' ')).toStdString());
        const QStringList arguments = QStringList{QStringLiteral("--archive"), archive} + commandLine;
        const Answer expected = run(fullProgram(), arguments);
        EXPECT_EQ(run(front(), arguments), expected);
    }
    // The table above is worth only as much as the hits it compares.
    const Answer hits = run(front(), {QStringLiteral("--archive"), archive, QStringLiteral("search"), QStringLiteral("report")});
    EXPECT_EQ(hits.exit, 0);
    EXPECT_TRUE(hits.out.contains("\\Gra\xC5\xBFs report.txt")) << hits.out.toStdString();
    EXPECT_TRUE(hits.out.contains("\\evil/1B[31m report.txt")) << hits.out.toStdString();
    EXPECT_TRUE(hits.out.contains("\\report/E2/80/AEtxt.exe")) << hits.out.toStdString();
    EXPECT_TRUE(hits.out.contains("\\Re/7F\xEF\xBF\xBDport.txt\t5\t")) << hits.out.toStdString();
    EXPECT_TRUE(hits.out.contains("\\\xE2\x82\xACREPORT\xEF\xBF\xBD\t6\t1\xEF\xBF\xBD\n")) << hits.out.toStdString();
    EXPECT_FALSE(hits.out.contains("removed disk"));
    const Answer quoted = run(front(), {QStringLiteral("--archive"), archive, QStringLiteral("search"),
                                        QStringLiteral("\"final\" report")});
    EXPECT_EQ(quoted.exit, 0);
    EXPECT_TRUE(quoted.out.contains("\\Reports\\it's 100%_\"final\" report.txt\t10\t")) << quoted.out.toStdString();
}

// Without the full program beside it, the front still answers a plain
// search, so it does so in its own process; for anything else it says what
// is missing.
TEST_F(CliFront, AnswersAPlainSearchWithoutTheFullProgram)
{
    QTemporaryDir alone;
    const QString copy = alone.filePath(QStringLiteral("orvandel-cli"));
    ASSERT_TRUE(QFile::copy(front(), copy));
    const QStringList plain{QStringLiteral("--archive"), m_catalogue.path(), QStringLiteral("search"),
                            QStringLiteral("report")};
    EXPECT_EQ(run(copy, plain), run(fullProgram(), plain));

    const Answer query = run(copy, {QStringLiteral("--archive"), m_catalogue.path(), QStringLiteral("search"),
                                    QStringLiteral("*.txt")});
    EXPECT_EQ(query.exit, 2);
    EXPECT_TRUE(query.out.isEmpty());
    EXPECT_TRUE(query.err.startsWith("orvandel-cli: " + QFile::encodeName(alone.path()) +
                                     "/orvandel-cli-catalogue cannot be started ("))
        << query.err.toStdString();
}

// A catalogue that needs more than reading goes to the full program, which
// upgrades or repairs it and then searches: the front never reads a layout it
// does not know, nor an index that may have fallen behind its rows.
TEST(CliFrontHandover, CataloguesThatNeedMoreThanReadingReachTheFullProgram)
{
    QTemporaryDir dir;
    const QString older = dir.filePath(QStringLiteral("older.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANDEL_FIXTURES "/version3.mdb"), older));
    QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner);
    const Answer upgraded = run(front(), {QStringLiteral("--archive"), older, QStringLiteral("search"), QStringLiteral("readme")});
    EXPECT_EQ(upgraded.exit, 0) << upgraded.err.toStdString();
    EXPECT_TRUE(upgraded.out.contains("\\Photos\\readme.TXT")) << upgraded.out.toStdString();
    {
        Database db;
        ASSERT_TRUE(db.open(older, SQLITE_OPEN_READONLY));
        EXPECT_EQ(storedSchemaVersion(db), kSchemaVersion);
    }

    TempCatalogue unindexed;
    unindexed.addDisk(5, QStringLiteral("DISK"), QString(), {orvandel::testing::file(QStringLiteral("\\notes.txt"), 1)});
    unindexed.close();
    {
        Database db;
        ASSERT_TRUE(db.open(unindexed.path(), SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(db.exec("DROP TRIGGER FileNamesUpdate"));
    }
    const Answer repaired =
        run(front(), {QStringLiteral("--archive"), unindexed.path(), QStringLiteral("search"), QStringLiteral("notes")});
    EXPECT_EQ(repaired.exit, 0);
    EXPECT_TRUE(repaired.err.contains("lacks its name index")) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains("\\notes.txt"));

    const Answer missing = run(front(), {QStringLiteral("--archive"), dir.filePath(QStringLiteral("none/x.mdb")),
                                         QStringLiteral("search"), QStringLiteral("notes")});
    EXPECT_EQ(missing, run(fullProgram(), {QStringLiteral("--archive"), dir.filePath(QStringLiteral("none/x.mdb")),
                                           QStringLiteral("search"), QStringLiteral("notes")}));
    EXPECT_EQ(missing.exit, 2);
}

// Without --archive both programs use the same catalogue, wherever the
// layout of the installation puts it: beside the programs, or in the user's
// data directory (from XDG_DATA_HOME, else HOME).
TEST(CliFrontDefaultCatalogue, IsTheOneTheFullProgramUses)
{
    struct Layout {
        const char* name;
        bool installed;
        bool xdgDataHome;
        const char* expected; // relative to the layout's root
    };
    const Layout layouts[] = {
        {"beside the programs", false, true, "bin/archive.mdb"},
        {"installed, XDG_DATA_HOME", true, true, "xdg/Orvandel/Orvandel/archive.mdb"},
        {"installed, HOME", true, false, "home/.local/share/Orvandel/Orvandel/archive.mdb"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        const QString shipped = layout.installed ? root.filePath(QStringLiteral("share/orvandel")) : bin;
        ASSERT_TRUE(QDir().mkpath(shipped));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANDEL_BIN_DIR "/archive.temp"), shipped + QStringLiteral("/archive.temp")));
        for (const QString& program : {QStringLiteral("orvandel-cli"), QStringLiteral("orvandel-cli-catalogue")})
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANDEL_BIN_DIR "/") + program, bin + QLatin1Char('/') + program));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        if (layout.xdgDataHome)
            environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("xdg")));
        else
            environment.remove(QStringLiteral("XDG_DATA_HOME"));

        // The full program makes the default catalogue; disks come in by merge.
        TempCatalogue source;
        source.addDisk(21, QStringLiteral("DISK"), QString(),
                       {orvandel::testing::file(QStringLiteral("\\default catalogue.txt"), 1)});
        source.close();
        const Answer merged = run(bin + QStringLiteral("/orvandel-cli-catalogue"),
                                  {QStringLiteral("merge"), source.path()}, environment);
        ASSERT_EQ(merged.exit, 0) << merged.err.toStdString();
        ASSERT_TRUE(QFileInfo::exists(root.filePath(QString::fromLatin1(layout.expected))));

        // With the full program gone, only the front itself can answer.
        ASSERT_TRUE(QFile::remove(bin + QStringLiteral("/orvandel-cli-catalogue")));
        const Answer found = run(bin + QStringLiteral("/orvandel-cli"),
                                 {QStringLiteral("search"), QStringLiteral("default")}, environment);
        EXPECT_EQ(found.exit, 0) << found.err.toStdString();
        EXPECT_TRUE(found.out.contains("\\default catalogue.txt")) << found.out.toStdString();
    }
}

// Both programs took every "%", "_", "'" and double quote out of the term,
// so my_file found nothing beside my_file.txt; the front, which answers a
// plain term itself, must look for each character as the full program does,
// a double quote too, which the name index reads only when it is doubled.
TEST(CliFrontCharacters, BothProgramsFindEachCharacterAsItself)
{
    TempCatalogue catalogue;
    catalogue.addDisk(1, QStringLiteral("LITERAL"), QString(), orvandel::testing::literalNameEntries());
    catalogue.close();
    // Alone, the front cannot hand a plain term over: its answer is its own.
    QTemporaryDir alone;
    const QString loneFront = alone.filePath(QStringLiteral("orvandel-cli"));
    ASSERT_TRUE(QFile::copy(front(), loneFront));
    for (const orvandel::testing::LiteralNameCase& c : orvandel::testing::kLiteralNameCases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const QStringList arguments{QStringLiteral("--archive"), catalogue.path(), QStringLiteral("search"),
                                    QStringLiteral(" ") + typed + QStringLiteral(" ")};
        const Answer full = run(fullProgram(), arguments);
        EXPECT_EQ(full.exit, c.names.empty() ? 1 : 0) << full.err.toStdString();
        QStringList names;
        for (const QByteArray& line : full.out.split('\n')) {
            if (!line.isEmpty())
                names << orvandel::testing::nameOfPath(QString::fromUtf8(line).section(QLatin1Char('\t'), 1, 1));
        }
        names.sort();
        EXPECT_EQ(names, c.sortedNames());
        const bool query = typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?')) ||
                           typed.contains(QLatin1Char(':'));
        EXPECT_EQ(run(query ? front() : loneFront, arguments), full);
    }
}

TEST(CliFrontPaths, AreCleanedAsQtCleansThem)
{
    struct Case {
        const char* path;
        const char* current;
    };
    for (const Case& c : {Case{"a.mdb", "/home/u"}, Case{"./x//y/../a.mdb", "/home/u"}, Case{"/x/./a.mdb/", "/"},
                          Case{"../a.mdb", "/home/u"}, Case{"/a/b/../../c.mdb", "/z"}}) {
        SCOPED_TRACE(c.path);
        const QString expected = QDir::cleanPath(QDir(QString::fromUtf8(c.current)).absoluteFilePath(QString::fromUtf8(c.path)));
        EXPECT_EQ(cleanAbsolutePath(c.path, c.current), expected.toStdString());
    }
    // Climbing above the root is left to the full program.
    EXPECT_EQ(cleanAbsolutePath("../../a.mdb", "/home"), std::nullopt);
}

// Every character's test against an ASCII term is QString's own: the
// folding of names in any alphabet, and of bytes that are not UTF-8, that
// the front and the catalogue's search share must never find more or less
// than QString::contains does.
TEST(CliFrontNames, HoldATermExactlyWhenQStringSaysSo)
{
    for (const char* term : {"k", "s", "i", "kelvin"}) {
        const AsciiNameTest test(term);
        const QString qtTerm = QString::fromLatin1(term);
        for (char32_t point = 0x80; point <= 0x10FFFF; ++point) {
            if (point >= 0xD800 && point <= 0xDFFF)
                continue;
            const QString name = QStringLiteral("x") + QString::fromUcs4(&point, 1) + QStringLiteral("elvin");
            const QByteArray bytes = name.toUtf8();
            ASSERT_EQ(test.holds(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
                      name.contains(qtTerm, Qt::CaseInsensitive))
                << term << " in U+" << std::hex << static_cast<unsigned>(point);
        }
    }
    for (const QByteArray& bytes : {QByteArray("RE\xFFPORT"), QByteArray("\xE2\x82REPORT"), QByteArray("REPOR\xC3T"),
                                    QByteArray("\xED\xA0\x80report"), QByteArray("\xC0\xAFreport\xF4\x90\x80\x80")}) {
        EXPECT_EQ(AsciiNameTest("report").holds(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
                  QString::fromUtf8(bytes).contains(QStringLiteral("report"), Qt::CaseInsensitive))
            << bytes.toHex().toStdString();
    }
}

// A stored name is written as the full program reads it: a byte that starts
// no UTF-8 sequence becomes U+FFFD, and a character a terminal would act on
// is written as its bytes in "/" form, whichever program writes the line.
TEST(CliFrontText, ShowsBytesThatAreNotUtf8AsTheFullProgramReadsThem)
{
    struct Case {
        QByteArray stored;
        QByteArray shown;
    };
    const Case cases[] = {
        {QByteArray("plain.txt"), QByteArray("plain.txt")},
        {QByteArray("\xFF"), QByteArray("\xEF\xBF\xBD")},
        {QByteArray("a\xC3"), QByteArray("a\xEF\xBF\xBD")},
        {QByteArray("\x1B[2J"), QByteArray("/1B[2J")},
        {QByteArray("\xC2\x9B" "2J"), QByteArray("/C2/9B" "2J")},
        {QByteArray("a\tb\nc"), QByteArray("a/09b/0Ac")},
        {QByteArray("\xE2\x80\xAE" "txt.exe"), QByteArray("/E2/80/AE" "txt.exe")},
        {QByteArray("\xC3\xA9t\xC3\xA9"), QByteArray("\xC3\xA9t\xC3\xA9")},
    };
    for (const Case& c : cases) {
        std::string out;
        appendVisibleUtf8(out, std::string_view(c.stored.constData(), static_cast<std::size_t>(c.stored.size())));
        EXPECT_EQ(QByteArray::fromStdString(out), c.shown) << c.stored.toHex().toStdString();
        EXPECT_EQ(visibleText(QString::fromUtf8(c.stored)).toUtf8(), c.shown) << c.stored.toHex().toStdString();
    }
}

} // namespace

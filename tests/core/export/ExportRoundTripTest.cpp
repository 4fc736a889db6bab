// Every export format read back with a parser made for it (Python's csv,
// json and html.parser, and Qt's JSON reader) gives exactly the catalogue's
// rows, hostile names included.

#include "CliOutput.h"

#include "core/export/ExportTree.h"
#include "core/export/Exporter.h"
#include "core/export/IsoDate.h"
#include "core/walk/EntryDate.h"
#include "support/TempCatalogue.h"

#include <QBuffer>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Names a program or a page could act on instead of showing: markup, quotes,
// CSV's separators, backslashes, controls, a right-to-left override, and
// bytes that were not UTF-8 and were kept as Latin-1 (C1 controls among them).
const QStringList& hostileNames()
{
    // Built once on first use and shared by every Fixture. The order of the list fixes each name's
    // size in Fixture, so reordering it changes which sizes the checks see.
    static const QStringList names{
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("\"quoted\", 'single'"),
        QStringLiteral("semi;colon,comma"),
        QStringLiteral("line\nbreak\r\nand\rreturn"),
        QStringLiteral("tab\there"),
        QStringLiteral("only\nnewline"),
        QString::fromUtf8("esc\x1b[31mred\x01\x7f"),
        QString::fromUtf8("evil\xe2\x80\xaetxt.exe"),
        QString::fromLatin1("latin\xe9\x85\x99\xff"),
        QStringLiteral("&amp; &lt;b&gt; -->"),
        QStringLiteral("=SUM(A1:A2)"),
        QString::fromUtf8("日本語 ünïcödé"),
        QStringLiteral(" spaced "),
    };
    return names;
}

// Each test builds its own catalogue with two disks. The hostile disk has serial -5 and a label
// and custom label as hostile as the names. The plain disk has serial 77 and exists so that
// searches and all-disk exports span more than one disk.
struct Fixture {
    TempCatalogue temp;
    QString hostileDisk;
    QString plainDisk;

    Fixture()
    {
        // Both folders come first, so each hostile file has its parent in the same list. Each name
        // is stored twice, once in \Docs and once in \Docs\Deep, which gives the HTML tree two
        // levels to nest.
        std::vector<NewEntry> entries{directory(QStringLiteral("\\Docs")), directory(QStringLiteral("\\Docs\\Deep"))};
        // Sizes grow sevenfold per name: the 13 names give 1, 7, 49 … up to 7^12 = 13,841,287,201
        // in \Docs. Deep gets 1000 times each, up to 13,841,287,201,000. Both pass 32 bits and
        // stay well inside int64.
        std::int64_t size = 1;
        for (const QString& name : hostileNames()) {
            entries.push_back(file(QStringLiteral("\\Docs\\") + name, size));
            entries.push_back(file(QStringLiteral("\\Docs\\Deep\\") + name, size * 1000));
            size *= 7;
        }
        // A zero-byte file at the root, outside both folders, checks that an empty size is
        // exported as 0 and not left out.
        entries.push_back(file(QStringLiteral("\\empty"), 0));
        // The serial is negative. The label holds markup, a double quote and a backslash, and the
        // custom label holds a comma and a newline. These are the same traps as the names, but in
        // the disk's own fields.
        hostileDisk = temp.addDisk(-5, QStringLiteral("<b>Label</b> \"x\"\\y"), QStringLiteral("Cust,om\nlabel"),
                                   entries);
        // This disk holds the "docs.txt" that the search tests expect, and its custom label is
        // empty.
        plainDisk = temp.addDisk(77, QStringLiteral("PLAIN"), QString(),
                                 {directory(QStringLiteral("\\a")), file(QStringLiteral("\\a\\docs.txt"), 5)});
    }

    // Expected values are read back from the catalogue in its default entry order, not taken from
    // the list above. The tests therefore compare the export with what the catalogue actually
    // stores.
    std::vector<EntryRecord> rows(const QString& cdid)
    {
        std::vector<EntryRecord> out;
        auto cursor = temp.catalogue().diskEntries(DiskId::fromText(cdid));
        EntryRecord row;
        while (cursor->next(row))
            out.push_back(row);
        return out;
    }

    // Writes to an in-memory buffer. The check is EXPECT, not ASSERT, so a failed export records a
    // failure but still returns whatever bytes were written, and the parsing checks then report
    // what went missing.
    QByteArray exported(const ExportScope& scope, ExportFormat format, bool bom = false)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ExportResult result = exportTo(temp.catalogue(), scope, {format, bom}, buffer);
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        return buffer.data();
    }
};

// Falls back to /usr/bin/python3 when python3 is not on PATH. If that is absent too, the process
// fails to start and runPython's exit-code and finish checks report it.
QString python()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("python3"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/python3") : found;
}

// Runs a Python script on input (its standard input) and returns what it
// prints as JSON.
QJsonValue runPython(const char* script, const QByteArray& input)
{
    QProcess process;
    process.start(python(), {QStringLiteral("-c"), QString::fromLatin1(script)});
    // The whole input is written and the write channel closed before waiting. Without the close,
    // the script's read of stdin never sees end of input and the wait runs to its timeout.
    process.write(input);
    process.closeWriteChannel();
    // The 60-second limit keeps a hung interpreter from stalling the suite.
    EXPECT_TRUE(process.waitForFinished(60000));
    // A Python exception, such as the strict CSV reader rejecting a malformed quote, gives a
    // non-zero exit. Its traceback is shown as the failure message.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput());
    // Output that fails to parse is neither an array nor an object, so an empty object comes back.
    // The tests then fail on missing keys instead of crashing.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The reader runs with strict=True, so bad quoting stops the script. utf-8-sig drops a leading BOM
// while the raw bytes still report whether one was there. newline='' keeps the CR and LF inside
// quoted names intact. The crlf flag only needs at least one CRLF per row, because names
// themselves contain CRLF.
constexpr const char* kReadCsv = R"py(
import csv, io, json, sys
data = sys.stdin.buffer.read()
bom = data.startswith(b'\xef\xbb\xbf')
rows = list(csv.reader(io.StringIO(data.decode('utf-8-sig'), newline=''), strict=True))
print(json.dumps({'bom': bom, 'rows': rows, 'crlf': data.count(b'\r\n') >= len(rows)}))
)py";

// The document is decoded as strict UTF-8, so any byte that is not valid UTF-8 makes the script
// fail. It is printed back as JSON for Qt to read.
constexpr const char* kReadJson = R"py(
import json, sys
print(json.dumps(json.loads(sys.stdin.buffer.read().decode('utf-8'))))
)py";

// The page as a browser's parser sees it: every element it opens, the text
// of each name, size and disk heading, and the scripts.
constexpr const char* kReadHtml = R"py(
import json, sys
from html.parser import HTMLParser
class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []; self.names = []; self.labels = []; self.customs = []
        self.tags = []; self.scripts = 0; self.current = None; self.handlers = 0; self.depths = []
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        a = dict(attrs)
        if tag == 'script': self.scripts += 1
        self.handlers += sum(1 for k, _ in attrs if k.startswith('on'))
        cls = a.get('class')
        self.stack.append(tag)
        if tag == 'span' and cls in ('n', 'label', 'custom'):
            self.current = [cls, '']
            if cls == 'n': self.depths.append(self.stack.count('ul') - 1)
    def handle_endtag(self, tag):
        if tag == 'span' and self.current:
            kind, text = self.current
            {'n': self.names, 'label': self.labels, 'custom': self.customs}[kind].append(text)
            self.current = None
        while self.stack:
            if self.stack.pop() == tag: break
    def handle_data(self, data):
        if self.current: self.current[1] += data
p = Page(); p.feed(sys.stdin.buffer.read().decode('utf-8')); p.close()
print(json.dumps({'names': p.names, 'labels': p.labels, 'customs': p.customs, 'scripts': p.scripts,
                  'handlers': p.handlers, 'depths': p.depths, 'tags': sorted(set(p.tags))}))
)py";

// Converts to a QJsonArray so the expected list can be compared with the parsed arrays by
// QJsonArray equality.
QJsonArray stringsOf(const QStringList& list)
{
    QJsonArray array;
    for (const QString& text : list)
        array.append(text);
    return array;
}

} // namespace

TEST(ExportRoundTrip, CsvReadsBackAsTheCataloguesRows)
{
    Fixture fixture;
    // CSV is checked with and without a byte-order mark. The rows must be identical either way.
    for (const bool bom : {false, true}) {
        const QJsonObject parsed =
            runPython(kReadCsv, fixture.exported(ExportScope::allDisks(), ExportFormat::Csv, bom)).toObject();
        EXPECT_EQ(parsed[QStringLiteral("bom")].toBool(), bom);
        EXPECT_TRUE(parsed[QStringLiteral("crlf")].toBool());
        const QJsonArray rows = parsed[QStringLiteral("rows")].toArray();

        // The header row comes first, and every field, serial and size included, is read back as a
        // string.
        QJsonArray expected{QJsonArray{QStringLiteral("disk label"), QStringLiteral("custom label"),
                                       QStringLiteral("serial"), QStringLiteral("path"), QStringLiteral("name"),
                                       QStringLiteral("type"), QStringLiteral("size"), QStringLiteral("date")}};
        // Disks are taken in the catalogue's order, and rows in the default entry order within
        // each disk, so the CSV must follow both orders exactly. For example, the serial appears
        // as "-5" and a type as "file" or "directory".
        std::vector<DiskRecord> disks;
        ASSERT_TRUE(fixture.temp.catalogue().disks(disks));
        IsoDate dates;
        for (const DiskRecord& disk : disks) {
            for (const EntryRecord& row : fixture.rows(disk.cdid.text())) {
                expected.append(QJsonArray{disk.label, disk.customLabel, QString::number(disk.serial), row.fullPath,
                                           row.name,
                                           row.type == EntryType::File ? QStringLiteral("file") : QStringLiteral("directory"),
                                           QString::number(row.size), dates.convert(row.date)});
            }
        }
        // Asserted first so that the row-by-row loop never indexes past either array.
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    }
}

TEST(ExportRoundTrip, JsonHoldsEveryDiskAndEntryExactly)
{
    Fixture fixture;
    const QByteArray json = fixture.exported(ExportScope::allDisks(), ExportFormat::Json);
    // Python's reader and Qt's agree on the document.
    const QJsonArray fromPython = runPython(kReadJson, json).toArray();
    // Qt's reader must accept the same bytes, and both readers must yield the same array. A string
    // that one reader decodes differently from the other would break this check.
    QJsonParseError error;
    const QJsonDocument fromQt = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_EQ(fromPython, fromQt.array());

    std::vector<DiskRecord> disks;
    ASSERT_TRUE(fixture.temp.catalogue().disks(disks));
    // One object per disk, in the catalogue's disk order.
    ASSERT_EQ(fromPython.size(), static_cast<qsizetype>(disks.size()));
    for (std::size_t d = 0; d < disks.size(); ++d) {
        const QJsonObject disk = fromPython[static_cast<qsizetype>(d)].toObject();
        EXPECT_EQ(disk[QStringLiteral("cdid")].toString(), disks[d].cdid.text());
        EXPECT_EQ(disk[QStringLiteral("serial")].toInteger(), disks[d].serial);
        EXPECT_EQ(disk[QStringLiteral("label")].toString(), disks[d].label);
        EXPECT_EQ(disk[QStringLiteral("customLabel")].toString(), disks[d].customLabel);
        const std::vector<EntryRecord> rows = fixture.rows(disks[d].cdid.text());
        const QJsonArray files = disk[QStringLiteral("files")].toArray();
        EXPECT_EQ(disk[QStringLiteral("entries")].toInteger(), static_cast<qint64>(rows.size()));
        ASSERT_EQ(files.size(), static_cast<qsizetype>(rows.size()));
        // Files follow the tree's line order, not the row order. Each line's row indexes into
        // rows, and its depth must match the entry's "depth" key.
        const ExportTree tree(rows);
        const auto lines = tree.lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const EntryRecord& row = rows[static_cast<std::size_t>(lines[i].row)];
            const QJsonObject entry = files[static_cast<qsizetype>(i)].toObject();
            EXPECT_EQ(entry[QStringLiteral("name")].toString(), row.name);
            EXPECT_EQ(entry[QStringLiteral("path")].toString(), row.fullPath);
            EXPECT_EQ(entry[QStringLiteral("size")].toInteger(), row.size);
            // "date" keeps the stored text unchanged. The ISO form sits beside it (see the
            // midnight test).
            EXPECT_EQ(entry[QStringLiteral("date")].toString(), row.date);
            EXPECT_EQ(entry[QStringLiteral("depth")].toInt(), lines[i].depth);
        }
    }
}

TEST(ExportRoundTrip, HtmlShowsEveryNameAsTextAndRunsOnlyItsOwnScript)
{
    Fixture fixture;
    // Only the hostile disk is exported, so exactly one label and one custom label are expected on
    // the page.
    const QByteArray page = fixture.exported(ExportScope::disk(fixture.hostileDisk), ExportFormat::Html);
    const QJsonObject parsed = runPython(kReadHtml, page).toObject();

    // Nothing in a name became markup: one script (the page's), no handlers.
    EXPECT_EQ(parsed[QStringLiteral("scripts")].toInt(), 1);
    EXPECT_EQ(parsed[QStringLiteral("handlers")].toInt(), 0);
    // A tag named "b" would mean the label's "<b>Label</b>" reached the page as markup.
    EXPECT_FALSE(parsed[QStringLiteral("tags")].toArray().contains(QStringLiteral("b")));
    EXPECT_FALSE(page.contains("http://"));
    EXPECT_FALSE(page.contains("https://"));

    // The expected names go through visibleText in tree order. The depths must match what the
    // parser counts from nested ul elements, minus one.
    const std::vector<EntryRecord> rows = fixture.rows(fixture.hostileDisk);
    const ExportTree tree(rows);
    QStringList names;
    QJsonArray depths;
    for (const ExportTree::Line& line : tree.lines()) {
        names << visibleText(rows[static_cast<std::size_t>(line.row)].name);
        depths.append(line.depth);
    }
    EXPECT_EQ(parsed[QStringLiteral("names")].toArray(), stringsOf(names));
    EXPECT_EQ(parsed[QStringLiteral("depths")].toArray(), depths);
    EXPECT_EQ(parsed[QStringLiteral("labels")].toArray(),
              stringsOf({visibleText(QStringLiteral("<b>Label</b> \"x\"\\y"))}));
    EXPECT_EQ(parsed[QStringLiteral("customs")].toArray(), stringsOf({visibleText(QStringLiteral("Cust,om\nlabel"))}));
}

TEST(ExportRoundTrip, SearchExportHoldsFindsRowsGroupedByDisk)
{
    Fixture fixture;
    // The term keeps its surrounding spaces and still finds both disks.
    const QJsonArray disks =
        QJsonDocument::fromJson(fixture.exported(ExportScope::search(QStringLiteral(" doc ")), ExportFormat::Json))
            .array();
    // Both disks hold a name with "doc": the hostile disk its two folders'
    // "Docs", the plain one "docs.txt".
    ASSERT_EQ(disks.size(), 2);
    QStringList paths;
    for (const QJsonValue& disk : disks) {
        for (const QJsonValue& entry : disk[QStringLiteral("files")].toArray()) {
            paths << entry[QStringLiteral("path")].toString();
            EXPECT_FALSE(entry.toObject().contains(QStringLiteral("depth")));
        }
    }
    // Only entries whose own name matches are listed. \Docs\Deep's name "Deep" does not match, and
    // the files inside \Docs are not included. The hostile disk comes before the plain one.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("\\Docs"), QStringLiteral("\\a\\docs.txt")}));

    // In the page, a result whose folder is not exported shows its whole path.
    const QJsonObject page = runPython(
        kReadHtml, fixture.exported(ExportScope::search(QStringLiteral("docs")), ExportFormat::Html)).toObject();
    // \Docs sits at the root and shows its name. \a is not exported, so docs.txt shows its whole
    // path.
    EXPECT_EQ(page[QStringLiteral("names")].toArray(),
              stringsOf({QStringLiteral("Docs"), QStringLiteral("\\a\\docs.txt")}));
}

TEST(ExportRoundTrip, ExportNamesTheScopeItCannotCover)
{
    Fixture fixture;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The CDID 999 matches no disk: the export is refused, not failed, and the message names the
    // CDID.
    const ExportResult noDisk = exportTo(fixture.temp.catalogue(), ExportScope::disk(QStringLiteral("999")),
                                         {ExportFormat::Csv, false}, buffer);
    EXPECT_FALSE(noDisk.ok);
    EXPECT_TRUE(noDisk.refused);
    EXPECT_EQ(noDisk.message, QStringLiteral("No disk has the CDID 999."));
    // The same buffer is reused. Only the refusal of this term is checked, not its message or the
    // buffer's contents.
    const ExportResult shortTerm = exportTo(fixture.temp.catalogue(), ExportScope::search(QStringLiteral(" d% ")),
                                            {ExportFormat::Json, false}, buffer);
    EXPECT_FALSE(shortTerm.ok);
    EXPECT_TRUE(shortTerm.refused);
}

// A file dated exactly midnight was exported as "2025-05-20" while every
// other row read "2023-05-25T14:11:37": one form for every row.
TEST(ExportRoundTrip, EveryDateHasOneFormMidnightIncluded)
{
    TempCatalogue temp;
    // Dates are stored through the system locale's formatter, as a walk would store them. The
    // export must read them back into one ISO form.
    EntryDateFormatter stored(QLocale::system());
    const auto dated = [&stored](const QString& path, const QDateTime& when) {
        // Each file gets size 1 and the formatted seconds since the epoch as its date text.
        return file(path, 1, stored.format(when.toSecsSinceEpoch()));
    };
    temp.addDisk(3, QStringLiteral("VOL"), QString(),
                 {dated(QStringLiteral("\\midnight.txt"), QDateTime(QDate(2025, 5, 20), QTime(0, 0))),
                  dated(QStringLiteral("\\afternoon.txt"), QDateTime(QDate(2023, 5, 25), QTime(14, 11, 37))),
                  dated(QStringLiteral("\\first second.txt"), QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1)))});
    const QStringList expected{QStringLiteral("2025-05-20T00:00:00"), QStringLiteral("2023-05-25T14:11:37"),
                               QStringLiteral("2024-01-01T00:00:01")};

    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    ASSERT_TRUE(exportTo(temp.catalogue(), ExportScope::allDisks(), {ExportFormat::Csv, false}, csv).ok);
    const QJsonArray rows = runPython(kReadCsv, csv.data()).toObject()[QStringLiteral("rows")].toArray();
    // Row order is not what this test checks, so both lists are sorted before comparing. Row 0 is
    // the header and column 7 is the date.
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    QStringList csvDates;
    for (qsizetype i = 1; i < rows.size(); ++i)
        csvDates << rows[i].toArray()[7].toString();
    csvDates.sort();
    EXPECT_EQ(csvDates, sortedExpected);

    // JSON keeps the stored text under "date" and gives the same ISO form beside it.
    QBuffer json;
    json.open(QIODevice::WriteOnly);
    ASSERT_TRUE(exportTo(temp.catalogue(), ExportScope::allDisks(), {ExportFormat::Json, false}, json).ok);
    // The catalogue holds one disk, so its files are under the first array element.
    const QJsonArray files = QJsonDocument::fromJson(json.data()).array()[0][QStringLiteral("files")].toArray();
    QStringList isoDates;
    for (const QJsonValue& entry : files)
        isoDates << entry[QStringLiteral("isoDate")].toString();
    isoDates.sort();
    EXPECT_EQ(isoDates, sortedExpected);

    // The page shows the stored text, with the ISO form for programs.
    QBuffer html;
    html.open(QIODevice::WriteOnly);
    ASSERT_TRUE(exportTo(temp.catalogue(), ExportScope::allDisks(), {ExportFormat::Html, false}, html).ok);
    // Each date, midnight included, must appear as a time element whose datetime attribute carries
    // the full ISO form.
    for (const QString& iso : expected)
        EXPECT_TRUE(html.data().contains(QStringLiteral("<time datetime=\"%1\">").arg(iso).toUtf8())) << iso.toStdString();
}

// The page's totals counted archive members on top of their archive and
// summed sizes without overflow checks (UBSan aborted, a negative size shown).
TEST(ExportRoundTrip, HtmlTotalsCountTheVolumeAndTheMembersApart)
{
    // kHuge is int64's maximum. Two member sizes of this value, or two files of one less, overflow
    // any plain int64 sum.
    constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
    TempCatalogue temp;
    const QString zip = QStringLiteral("\\a.zip");
    // Volume totals count only a.zip (100) and b.txt (10): "2 files, 0 folders, 110 b". The member
    // folder and the two members of kHuge are kept apart as "2 files inside archives", and their
    // sizes never enter the 110.
    temp.addDisk(3, QStringLiteral("VOL"), QString(),
                 {listedArchive(zip, 100), file(QStringLiteral("\\b.txt"), 10),
                  memberFolder(zip, zip + QStringLiteral("\\d")), member(zip, zip + QStringLiteral("\\d\\x.bin"), kHuge),
                  member(zip, zip + QStringLiteral("\\d\\y.bin"), kHuge)});
    // Two sizes of kHuge - 1 add up to 2^64 - 4, past 2^63 bytes (8 EiB), so the page must say
    // "more than 8 EiB" and not show a wrapped negative number.
    temp.addDisk(4, QStringLiteral("HUGE"), QString(),
                 {file(QStringLiteral("\\one"), kHuge - 1), file(QStringLiteral("\\two"), kHuge - 1)});

    QBuffer html;
    html.open(QIODevice::WriteOnly);
    ASSERT_TRUE(exportTo(temp.catalogue(), ExportScope::allDisks(), {ExportFormat::Html, false}, html).ok);
    const QByteArray page = html.data();
    EXPECT_TRUE(page.contains("Serial 3 &middot; 2 files, 0 folders, 110 b &middot; 2 files inside archives"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("Serial 4 &middot; 2 files, 0 folders, more than 8 EiB")) << page.toStdString();
}

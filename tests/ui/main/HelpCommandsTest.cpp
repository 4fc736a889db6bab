/*
 * Checks that the help command hands the opener one full path to the help page, defaulting to the
 * running program's folder. It also checks that the built help and donate pages sit beside the
 * program, declare a title and UTF-8, load no scripts or outside resources, and mention each
 * listed command, shortcut and option. The page tests read the files straight from the build
 * folder through builtPage and contentsOf.
 */
#include "ui/main/HelpCommands.h"
#include "core/text/PagePaths.h"
#include "ui/kit/RecordingPageOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

QString builtPage(const QString& name)
{
    // The join is string-literal concatenation, so ORVANDEL_BIN_DIR must expand to a quoted
    // literal at build time.
    return QStringLiteral(ORVANDEL_BIN_DIR "/") + name;
}

QString contentsOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty string, so the callers' isEmpty assertions catch
    // an absent page the same way as an empty one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(HelpCommands, HelpHandsTheHelpPagePathToTheOpenerAsOneArgument)
{
    RecordingPageOpener opener;
    // The folder name holds spaces, so an opener that split its argument would record several
    // entries instead of the one expected.
    HelpCommands help(&opener, QStringLiteral("/home/ann/My Disk Tools/bin"));

    help.openHelpPage();

    EXPECT_EQ(opener.opened, QStringList{QStringLiteral("/home/ann/My Disk Tools/bin/help.htm")});
}

TEST(HelpCommands, WithoutADirectoryThePagesComeFromBesideTheRunningProgram)
{
    RecordingPageOpener opener;
    HelpCommands help(&opener);

    help.openHelpPage();

    ASSERT_EQ(opener.opened.size(), 1);
    const QFileInfo opened(opener.opened.front());
    // Compared with Qt's own view of the executable's folder, so the default is checked without
    // knowing where the build put it.
    EXPECT_EQ(opened.absolutePath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(opened.fileName(), kHelpPageName);
    EXPECT_TRUE(opened.exists()) << "help.htm must be copied beside the executable";
}

TEST(HelpPages, BothPagesLieBesideTheBuiltProgram)
{
    for (const QString& name : {kHelpPageName, kDonatePageName}) {
        const QString page = contentsOf(builtPage(name));
        ASSERT_FALSE(page.isEmpty()) << name.toStdString();
        EXPECT_TRUE(page.contains(QLatin1String("<title>"))) << name.toStdString();
        // The charset must appear in exactly this double-quoted form; a single-quoted or unquoted
        // attribute fails the check.
        EXPECT_TRUE(page.contains(QLatin1String("charset=\"utf-8\""))) << name.toStdString();
    }
}

// The pages are opened from disk, often with no network: nothing may run or
// be fetched from elsewhere.
TEST(HelpPages, UseNoScriptsAndNoExternalResources)
{
    for (const QString& name : {kHelpPageName, kDonatePageName}) {
        // Lowercased first so the banned fragments below match in any case, for example "<SCRIPT"
        // or "HTTPS:".
        const QString page = contentsOf(builtPage(name)).toLower();
        ASSERT_FALSE(page.isEmpty()) << name.toStdString();
        // The fragments are plain substrings anywhere in the page, so even visible text that
        // mentions a web address fails.
        for (const char* banned : {"<script", "javascript:", "src=", "<link", "@import", "url(", "http:", "https:"})
            EXPECT_FALSE(page.contains(QLatin1String(banned))) << name.toStdString() << " holds " << banned;
    }
}

TEST(HelpPages, HelpDescribesEveryCommandShortcutAndOption)
{
    const QString page = contentsOf(builtPage(kHelpPageName));
    ASSERT_FALSE(page.isEmpty());
    const char* const required[] = {
        "Add New Disk", "<kbd>F2</kbd>", "Add Disk Image...", "<kbd>Shift</kbd>+<kbd>F2</kbd>",
        "Edit Custom Label", "Remove disk info", "Find", "at least 3 characters",
        "Tree View", "<kbd>Ctrl</kbd>+<kbd>T</kbd>", "List View", "<kbd>Ctrl</kbd>+<kbd>L</kbd>",
        "Clear Archive", "Reset Archive", "archive.reset", "Compress DB", "archive.mdb.bak",
        "Exit", "<kbd>F12</kbd>", "<kbd>F1</kbd>", "<kbd>Enter</kbd>", "<kbd>Escape</kbd>",
        "archive.mdb", "~/.local/share/Orvandel/Orvandel/", "--archive PATH",
        "orvandel-cli", "add PATH [--serial N] [--label TEXT]", "search TERM", "tree CDID",
        "label CDID TEXT", "remove CDID", "clear", "compact", "--json",
        "duplicates [--min-size N]", "ext:mp3;flac", "size:&gt;700mb", "date:2014-06..2014-08",
        "type:folder", "disk:holiday", "path:music", "is not a size",
        "Search as you type", "Match words in any order", "Find Duplicates...", "Add Drive or Folder...",
        "<kbd>Ctrl</kbd>+<kbd>F2</kbd>", "Rescan Disk...", "Export...", "Import Catalogue...", "Disk Overview...",
    };
    // Each missing text fails on its own rather than stopping at the first. Texts are matched as
    // written in the HTML source, hence the <kbd> tags and &gt; for >.
    for (const char* text : required)
        EXPECT_TRUE(page.contains(QLatin1String(text))) << "help.htm does not mention " << text;
}

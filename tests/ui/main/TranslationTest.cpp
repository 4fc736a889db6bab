/*
 * Checks the German translation in two ways. A parameterised test asks loadProgramTranslation
 * whether a catalogue loads for each of five locales. The GermanWindow fixture installs the German
 * catalogue application-wide and only then builds a main window over a temporary catalogue of two
 * disks, so the window opens already in German. Each window test drives the menus, the search, the
 * result list or the prompter and compares what is shown with German text. TearDown destroys the
 * window before it removes the translator the window was built under.
 */
#include "ui/kit/Translation.h"
#include "support/ColumnsShowWhole.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::expectEveryColumnShowsWhole;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

// One case: a locale name as QLocale parses it, and whether the built-in catalogue should load for
// it.
struct LocaleCase {
    const char* name;
    bool hasCatalogue;
};

class ProgramTranslation : public ::testing::TestWithParam<LocaleCase> {};

// German outside Germany must find the one German catalogue; English, the
// language of the sources, must load none.

TEST_P(ProgramTranslation, LoadsTheBuiltInCatalogueOnlyWhereOneExists) {
    // A fresh translator for each case, so a catalogue loaded for one locale cannot carry over
    // into the next.
    QTranslator translator;
    // "C" is the C locale, with no language; like en_US it expects false.
    EXPECT_EQ(loadProgramTranslation(translator, QLocale(QString::fromLatin1(GetParam().name))),
              GetParam().hasCatalogue);
}

// Three German-speaking regions that must all reach the one German catalogue, and two locales that
// must load none. The generator names each case by its locale, e.g.
// Locales/ProgramTranslation.LoadsTheBuiltInCatalogueOnlyWhereOneExists/de_AT.
INSTANTIATE_TEST_SUITE_P(Locales, ProgramTranslation,
                         ::testing::Values(LocaleCase{"de_DE", true}, LocaleCase{"de_AT", true},
                                           LocaleCase{"de_CH", true}, LocaleCase{"en_US", false},
                                           LocaleCase{"C", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class GermanWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so a missing catalogue is reported once
        // instead of as every German string failing to match.
        ASSERT_TRUE(loadProgramTranslation(translator, QLocale(QLocale::German, QLocale::Germany)));
        QCoreApplication::installTranslator(&translator);
        // Both disks hold a song.mp3, so the search for "song" finds exactly two entries; diskA
        // keeps disk 1's ID for the message-box test.
        diskA = temp.addDisk(1, QStringLiteral("VOL_A"), {}, {file(QStringLiteral("\\song.mp3"), 3)});
        temp.addDisk(2, QStringLiteral("VOL_B"), {}, {file(QStringLiteral("\\Music\\song.mp3"), 4)});
        // The catalogue is closed before the window opens the same file through temp.path().
        temp.close();
        window =
            std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), orvandel::testing::kPatienceMs));
    }

    void TearDown() override {
        // The window goes first, while the translator it was built with is still installed.
        window.reset();
        QCoreApplication::removeTranslator(&translator);
    }

    // A member, because the application keeps a pointer to an installed translator and it must
    // outlive the installation.
    QTranslator translator;
    TempCatalogue temp;
    QString diskA;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(GermanWindow, MenusSpeakGerman) {
    EXPECT_EQ(window->fileMenu()->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(window->addDiskAction()->text(), QStringLiteral("Neuen Datenträger hinzufügen"));
    EXPECT_EQ(window->addImageAction()->text(), QStringLiteral("Datenträgerabbild hinzufügen..."));
    EXPECT_EQ(window->printMenu()->title(), QStringLiteral("Drucken"));
    EXPECT_EQ(window->clearCatalogueAction()->text(), QStringLiteral("Archiv leeren"));
    EXPECT_EQ(window->exitAction()->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(window->optionsMenu()->title(), QStringLiteral("&Optionen"));
    EXPECT_EQ(window->helpMenu()->title(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(window->removeDiskAction()->text(), QStringLiteral("Datenträgerangaben entfernen"));
    EXPECT_EQ(window->statusLine()->text(),
              QStringLiteral("Danke, dass Sie ZUB verwenden; F1 öffnet die Hilfe..."));
}

// The information panel's labels are translated, and the path box reads the
// path back out of that panel's text: a German label must not lose the path.
TEST_F(GermanWindow, SearchReportsItsCountAndAResultShowsItsPath) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
    // With search-as-you-type on, the typing alone runs the search, so the count is in the status
    // line before Find is pressed.
    window->searchAsYouTypeAction()->setChecked(true);
    QTest::mouseClick(window->searchBox(), Qt::LeftButton);
    QTest::keyClicks(window->searchBox(), QStringLiteral("song"));
    const QString found = QStringLiteral("2 Einträge gefunden");
    EXPECT_EVENTUALLY_EQ(window->statusLine()->text(), found);
    ASSERT_EQ(window->resultModel()->count(), 2);

    // Find then reports its collecting pass over the two found entries as "2 von 2, 100%".
    QTest::mouseClick(window->findButton(), Qt::LeftButton);
    EXPECT_TRUE(window->statusLine()->text().startsWith(
        QStringLiteral("Suchergebnisse werden gesammelt... 2 von 2, 100%")))
        << window->statusLine()->text().toStdString();
    EXPECT_EQ(window->resultModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Ergebnisse"));

    QTreeView* list = window->results();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(window->resultModel()->index(0, 0)).center());
    EXPECT_TRUE(window->infoPanel()->text().startsWith(QStringLiteral("Dateiname: song.mp3")))
        << window->infoPanel()->text().toStdString();
    // The path box takes the path from the panel's German text; a lost path would leave it without
    // the drive prefix or the file name.
    EXPECT_TRUE(window->pathBox()->text().startsWith(QStringLiteral("X:\\")))
        << window->pathBox()->text().toStdString();
    EXPECT_TRUE(window->pathBox()->text().contains(QStringLiteral("song.mp3")))
        << window->pathBox()->text().toStdString();
}

// German headings are longer than English ones; the list's columns started
// at fixed widths made for English and cut "Datenträger" to "Datenträ".
TEST_F(GermanWindow, ResultHeadingsAndCellsShowWhole) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(window->searchBox(), Qt::LeftButton);
    QTest::keyClicks(window->searchBox(), QStringLiteral("song"));
    // Return runs the search here, since search-as-you-type is not switched on in this test.
    QTest::keyClick(window->searchBox(), Qt::Key_Return);
    ASSERT_EQ(window->resultModel()->count(), 2);
    const QTreeView& list = *window->results();
    const QVariant diskHeading =
        window->resultModel()->headerData(ResultListModel::DiskColumn, Qt::Horizontal, Qt::DisplayRole);
    ASSERT_EQ(diskHeading.toString(), QStringLiteral("Datenträger"));
    expectEveryColumnShowsWhole(list);
    // The header's total length equals the viewport's width only when the last column is stretched
    // over the room the others leave.
    EXPECT_EQ(list.header()->length(), list.viewport()->width()) << "the last column takes the rest";
}

TEST_F(GermanWindow, MessageBoxesSpeakGerman) {
    // removeDisk acts on the disk ID held in this action's data, set here instead of through the
    // pop-up.
    window->customLabelAction()->setData(diskA);
    // The prompter answers no, so nothing is removed; only the question's text is checked.
    prompter.answers = {false};
    window->removeDisk();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Dieser Vorgang kann nicht rückgängig gemacht werden!\r\n"
                             "Sind Sie sicher, dass Sie den ausgewählten Datenträger "
                             "löschen wollen?"));

    // The second message shown, after the refused removal, is the compaction's report.
    window->compactCatalogue();
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("Das Archiv wurde erfolgreich komprimiert."));
}

// A query the search cannot read is refused in the user's language, its
// filter words (size:, ext:) left as they must be typed.
TEST_F(GermanWindow, AQueryThatCannotBeReadIsRefusedInGerman)
{
    QTest::mouseClick(window->searchBox(), Qt::LeftButton);
    // In "song size:huge", counting from one, character 6 is where the term size:huge starts,
    // which the expected message names.
    QTest::keyClicks(window->searchBox(), QStringLiteral("song size:huge"));
    QTest::keyClick(window->searchBox(), Qt::Key_Return);
    const QString status = window->statusLine()->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Bei Zeichen 6 des Suchbegriffs: in „size:huge“: „huge“ ist keine "
                                                 "Größe; Größen schreibt man als 700mb")))
        << status.toStdString();
}

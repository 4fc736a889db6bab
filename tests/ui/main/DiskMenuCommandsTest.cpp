// The disk pop-up's commands on a catalogue, without a window.

#include "core/catalogue/NameSearch.h"
#include "ui/main/DiskMenuCommands.h"

#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvandel;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

// The one message both Gone outcomes must show, compared exactly.
const QString kGone = QStringLiteral("This disk is no longer in the catalogue.");

// No window is involved: the commands work on the fixture catalogue directly, with a
// RecordingPrompter answering and recording.
class DiskMenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        diskA = temp.addDisk(1, QStringLiteral("VOL_A"), QStringLiteral("Old"), {file(QStringLiteral("\\a.txt"), 3)});
        diskB = temp.addDisk(2, QStringLiteral("VOL_B"), QString(), {file(QStringLiteral("\\b.txt"), 4)});
    }

    // The disk list is read from the catalogue on every call, so removals made by any route show
    // up.
    bool listed(const QString& cdid)
    {
        std::vector<DiskRecord> disks;
        EXPECT_TRUE(temp.catalogue().disks(disks));
        return std::any_of(disks.begin(), disks.end(), [&](const DiskRecord& d) { return d.cdid.text() == cdid; });
    }

    TempCatalogue temp;
    RecordingPrompter prompter;
    // Declared after temp and prompter, so both already exist when their references are passed
    // here.
    DiskMenuCommands commands{temp.catalogue(), prompter, nullptr};
    QString diskA;
    QString diskB;
};

TEST_F(DiskMenuCommandsTest, EditLabel)
{
    using Outcome = DiskMenuCommands::Outcome;
    // Each case gives the dialog's answer, whether the dialog is asked at all, the expected
    // outcome, the label left in the catalogue (null means the disk is gone) and whether the Gone
    // message is shown.
    const struct {
        const char* name;
        bool removedBefore;
        std::function<std::optional<QString>(TempCatalogue&, const QString&)> answer;
        bool asked;
        Outcome outcome;
        const char* labelAfter; // null: the disk is gone
        bool toldGone;
    } cases[] = {
        {"a new label is stored as typed", false,
         [](TempCatalogue&, const QString&) { return std::optional<QString>(QStringLiteral("It's \"new\"")); }, true,
         Outcome::Done, "It's \"new\"", false},
        {"an empty label is stored", false, [](TempCatalogue&, const QString&) { return std::optional<QString>(QString()); },
         true, Outcome::Done, "", false},
        {"cancel changes nothing", false, [](TempCatalogue&, const QString&) { return std::optional<QString>(); }, true,
         Outcome::Cancelled, "Old", false},
        {"a disk already gone is not asked about", true,
         [](TempCatalogue&, const QString&) { return std::optional<QString>(QStringLiteral("x")); }, false, Outcome::Gone,
         nullptr, true},
        {"a disk removed while the dialog is open is named gone", false,
         [](TempCatalogue& t, const QString& cdid) {
             // Removing the disk inside the answer is what a removal while the dialog is open
             // looks like; the returned "x" must not be stored.
             EXPECT_TRUE(t.catalogue().removeDisk(DiskId::fromText(cdid)));
             return std::optional<QString>(QStringLiteral("x"));
         },
         true, Outcome::Gone, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own catalogue and prompter, so one case's removals and messages
        // cannot reach the next.
        TempCatalogue fresh;
        const QString cdid = fresh.addDisk(1, QStringLiteral("VOL_A"), QStringLiteral("Old"));
        RecordingPrompter told;
        DiskMenuCommands fixtureCommands(fresh.catalogue(), told, nullptr);
        if (c.removedBefore) {
            ASSERT_TRUE(fresh.catalogue().removeDisk(DiskId::fromText(cdid)));
        }

        bool asked = false;
        std::optional<QString> offered;
        const Outcome outcome =
            fixtureCommands.editCustomLabel(cdid, [&](const std::optional<QString>& stored) {
                asked = true;
                offered = stored;
                return c.answer(fresh, cdid);
            });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(asked, c.asked);
        if (c.asked) {
            EXPECT_EQ(offered, std::optional<QString>(QStringLiteral("Old"))) << "the stored label is offered";
        }
        const auto labels = fresh.catalogue().labels(DiskId::fromText(cdid));
        if (c.labelAfter) {
            ASSERT_TRUE(labels.has_value());
            EXPECT_EQ(labels->first, QString::fromUtf8(c.labelAfter));
        } else {
            EXPECT_FALSE(labels.has_value());
        }
        if (c.toldGone) {
            ASSERT_EQ(told.shown.size(), 1u);
            EXPECT_EQ(told.shown[0].text, kGone);
        } else {
            EXPECT_TRUE(told.shown.empty());
        }
    }
}

TEST_F(DiskMenuCommandsTest, RemoveAsksFirstAndTouchesOnlyThatDisk)
{
    // With no answers queued the question counts as No, so the result is Cancelled and the disk
    // stays.
    EXPECT_EQ(commands.removeDisk(diskA), DiskMenuCommands::Outcome::Cancelled) << "No keeps the disk";
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].question);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("This operation could not be unrolled!\r\n"
                                                     "Are you sure, Do you realy want to delete selected disk?"));
    EXPECT_TRUE(listed(diskA));

    prompter.answers = {true};
    EXPECT_EQ(commands.removeDisk(diskA), DiskMenuCommands::Outcome::Done);
    EXPECT_FALSE(listed(diskA));
    EXPECT_TRUE(listed(diskB));
    int hits = 0;
    ASSERT_TRUE(searchNames(temp.catalogue(), QStringLiteral("a.txt"), [&hits](const SearchHit&) { ++hits; }));
    EXPECT_EQ(hits, 0) << "its entries went with it";
    // The two prompts are the two questions, one per call; a removal that succeeds adds no further
    // message.
    EXPECT_EQ(prompter.shown.size(), 2u) << "a removal that worked says nothing more";
}

TEST_F(DiskMenuCommandsTest, OnlyAMissingDiskIsGone)
{
    // isGone says nothing while the disk exists. Once the disk is missing it returns true and
    // itself shows kGone with the exclamation icon.
    EXPECT_FALSE(commands.isGone(diskA));
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_TRUE(temp.catalogue().removeDisk(DiskId::fromText(diskA)));
    EXPECT_TRUE(commands.isGone(diskA));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, kGone);
    EXPECT_EQ(prompter.shown[0].icon, Prompter::Icon::Exclamation);
}

} // namespace

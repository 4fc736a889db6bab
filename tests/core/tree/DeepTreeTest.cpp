#include "support/MemoryTree.h"
#include "support/PrintTestSupport.h"

#include "core/tree/CPrintTvw.h"
#include "core/tree/RecordingPrinter.h"

#include <gtest/gtest.h>

using namespace orvandel;
namespace support = orvandel::testing;

TEST(CPrintTvwDeepTree, HundredThousandLevelsPrintWithoutExhaustingTheStack)
{
    // A walk that nests once per level would overflow the stack long before
    // the last level.
    constexpr int kLevels = 100000;
    support::MemoryTree tree;
    int parent = tree.addNode(-1, QStringLiteral("Level 0"));
    for (int level = 1; level <= kLevels; ++level)
        parent = tree.addNode(parent, QStringLiteral("Level %1").arg(level));
    tree.addNode(-1, QStringLiteral("Next disk"));

    RecordingPrinter printer;
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.setTitle(QString());
    job.tvwToPrint = &tree;
    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);

    const std::vector<support::Placed> texts = support::placedTexts(printer);
    ASSERT_EQ(texts.size(), static_cast<size_t>(kLevels + 2));
    EXPECT_EQ(texts[kLevels].text, "Level 100000");
    EXPECT_EQ(texts[kLevels].x, 300.0 * kLevels);
    // After the deepest level the walk climbs back to the roots.
    EXPECT_EQ(texts.back().text, "Next disk");
    EXPECT_EQ(texts.back().x, 0);
}

// Controls placed at a design size follow a container larger or smaller
// than it; a window's smallest size follows its screen.

#include "ui/kit/GrowingLayout.h"
#include "ui/kit/ScreenFit.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

// A window in miniature, 400 x 300: a list on the left that gives way
// first, a box with a button beside it, and a list with a footer under it.
struct Miniature {
    // A widget takes a new size at once only while it is shown.
    QWidget top;
    QWidget& container = *new QWidget(&top);
    QWidget* tree = new QWidget(&container);
    QWidget* box = new QWidget(&container);
    QWidget* button = new QWidget(&container);
    QWidget* list = new QWidget(&container);
    QWidget* footer = new QWidget(&container);
    GrowingLayout* layout = nullptr;

    Miniature()
    {
        top.resize(600, 500);
        top.show();
        container.resize(400, 300);
        tree->setGeometry(10, 10, 150, 280);
        box->setGeometry(170, 10, 160, 20);
        button->setGeometry(340, 10, 50, 20);
        list->setGeometry(170, 40, 220, 230);
        footer->setGeometry(170, 275, 220, 15);
        layout = new GrowingLayout(&container, QSize(400, 300));
        layout->add(tree, Growth::Taller | Growth::YieldsWidth, QSize(60, 100));
        layout->add(box, Growth::Wider, QSize(80, 20));
        layout->add(button, Growth::FollowRight);
        layout->add(list, Growth::Wider | Growth::Taller, QSize(100, 50));
        layout->add(footer, Growth::Wider | Growth::FollowBottom, QSize(100, 15));
    }
};

struct SizeCase {
    const char* name;
    QSize container;
    QRect tree, box, button, list, footer;
};

const SizeCase kSizeCases[] = {
    {"DesignSize", {400, 300}, {10, 10, 150, 280}, {170, 10, 160, 20}, {340, 10, 50, 20}, {170, 40, 220, 230},
     {170, 275, 220, 15}},
    {"Larger", {500, 400}, {10, 10, 150, 380}, {170, 10, 260, 20}, {440, 10, 50, 20}, {170, 40, 320, 330},
     {170, 375, 320, 15}},
    // 50 pixels narrower: all of it from the tree; everything right of it
    // moves left with its edge and keeps its width.
    {"NarrowerTheTreeGivesWayFirst", {350, 250}, {10, 10, 100, 230}, {120, 10, 160, 20}, {290, 10, 50, 20},
     {120, 40, 220, 180}, {120, 225, 220, 15}},
    // 130 narrower: the tree gives its 90, the box and the lists the other 40.
    {"NarrowerStillTheBoxAndListFollow", {270, 180}, {10, 10, 60, 160}, {80, 10, 120, 20}, {210, 10, 50, 20},
     {80, 40, 180, 110}, {80, 155, 180, 15}},
    // The smallest: the box at its minimum width, the list at its minimum height.
    {"Smallest", {230, 120}, {10, 10, 60, 100}, {80, 10, 80, 20}, {170, 10, 50, 20}, {80, 40, 140, 50},
     {80, 95, 140, 15}},
};

class GrowingLayoutSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GrowingLayoutSizes, PlacesEachControl)
{
    Miniature window;
    const SizeCase& c = GetParam();
    ASSERT_TRUE(window.container.isVisible());
    window.container.resize(c.container);
    EXPECT_EQ(window.tree->geometry(), c.tree);
    EXPECT_EQ(window.box->geometry(), c.box);
    EXPECT_EQ(window.button->geometry(), c.button);
    EXPECT_EQ(window.list->geometry(), c.list);
    EXPECT_EQ(window.footer->geometry(), c.footer);
    // Nothing reaches past the container's right or bottom edge.
    for (const QWidget* control : {window.tree, window.box, window.button, window.list, window.footer})
        EXPECT_TRUE(window.container.rect().contains(control->geometry())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, GrowingLayoutSizes, ::testing::ValuesIn(kSizeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(GrowingLayout, TheSmallestSizeIsWhereTheFirstShrinkingControlReachesItsMinimum)
{
    Miniature window;
    EXPECT_EQ(window.layout->smallestSize(), QSize(230, 120));
    EXPECT_EQ(window.layout->designSize(), QSize(400, 300));
}

struct FitCase {
    const char* name;
    QSize available;
    QSize minimum;
};

// A window designed at 850 x 620 whose layout can go down to 500 x 380.
const FitCase kFitCases[] = {
    {"RoomForTheDesign", {1600, 1200}, {850, 620}},
    {"ExactlyTheDesign", {850, 620}, {850, 620}},
    {"TooLowOnly", {1280, 540}, {850, 380}},
    {"TooNarrowOnly", {800, 1000}, {500, 620}},
    {"TooSmallBothWays", {800, 600}, {500, 380}},
    {"SmallerThanTheLayoutCanGo", {400, 300}, {500, 380}},
};

class MinimumOnAScreen : public ::testing::TestWithParam<FitCase> {};

TEST_P(MinimumOnAScreen, FitsTheFreeArea)
{
    EXPECT_EQ(fittedMinimumSize(QSize(850, 620), QSize(500, 380), GetParam().available), GetParam().minimum);
}

INSTANTIATE_TEST_SUITE_P(Screens, MinimumOnAScreen, ::testing::ValuesIn(kFitCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace

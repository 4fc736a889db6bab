/*
 * Checks the main window's geometry: where each control sits at the design size, how extra client
 * room is shared out as the window grows, the smallest size, the painted footer, and window state
 * kept across runs through QSettings. kPlaces holds each control's design rectangle with its
 * growth multipliers, and expectedPlace turns a client-area growth (dx, dy) into the rectangle the
 * control should have. Sizes are compared on the central widget, so the platform's frame doesn't
 * matter. resizeTo clamps the requested size the way the window does, then waits for the platform
 * to apply it.
 */
#include "ui/models/DiskTree.h"
#include "core/catalogue/CatalogueLocation.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/kit/Twips.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::RecordingPrompter;

namespace {

// Size of the client area (the central widget), not of the framed window.
constexpr QSize kDesignSize(850, 600);

struct Place {
    const char* name;
    // Pixel rectangle converted from twips, the units the design places are given in.
    QRect design;
    // What the control gains when the client area grows by (dx, dy): its
    // left, top, width and height change by these multiples of dx and dy.
    int left, top, width, height;
};

// The design places, and how each control shares out extra room.
const Place kPlaces[] = {
    {"Label2", twipsRect(600, 30, 12135, 435), 0, 0, 1, 0},
    {"Text3", twipsRect(5400, 540, 6255, 225), 0, 0, 1, 0},
    {"Command4", twipsRect(11760, 480, 975, 345), 1, 0, 0, 0},
    {"cds", twipsRect(120, 600, 4575, 8295), 0, 0, 0, 1},
    {"Label1Area", twipsRect(6360, 960, 6405, 2115), 0, 0, 1, 0},
    {"Text1", twipsRect(6960, 3235, 4695, 300), 0, 0, 1, 0},
    {"Command2", twipsRect(11760, 3180, 975, 345), 1, 0, 0, 0},
    {"ListView1", twipsRect(4845, 3720, 6780, 4935), 0, 0, 1, 1},
    {"pb", twipsRect(4845, 8640, 6780, 135), 0, 1, 1, 0},
    {"Label3", twipsRect(4920, 8800, 6735, 255), 0, 1, 1, 0},
};

// For 1000 x 600 against 850 x 600, dx = 150 and dy = 0. ListView1 (0, 0, 1, 1) keeps its left and
// top and gains 150 in width, while Command4 (1, 0, 0, 0) keeps its size and moves right by 150.
QRect expectedPlace(const Place& place, int dx, int dy)
{
    const QRect& r = place.design;
    return QRect(r.left() + place.left * dx, r.top() + place.top * dy, r.width() + place.width * dx,
                 r.height() + place.height * dy);
}

QString templatePath()
{
    // ORVANDEL_BIN_DIR is joined to the file name at compile time by string-literal concatenation.
    return QStringLiteral(ORVANDEL_BIN_DIR "/archive.temp");
}

class WindowSize : public ::testing::Test {
protected:
    // Without settings the window has nowhere to keep its state, which
    // WithoutSettingsNothingIsRemembered relies on.
    std::unique_ptr<frmMain> openWindow(QSettings* settings = nullptr)
    {
        auto window = std::make_unique<frmMain>(frmMain::Options{.archivePath = archivePathFor(m_dir.path()),
                                                                 .templatePath = templatePath(),
                                                                 .prompter = &m_prompter,
                                                                 .settings = settings});
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), orvandel::testing::kPatienceMs));
        return window;
    }

    // Resizes the way a user's drag does: the window, and the layout follows.
    // The platform hands the new size back to the window; the window takes
    // it within the bounds of its smallest and largest size.
    static void resizeTo(frmMain& window, QSize size)
    {
        window.resize(size);
        // For example, 300 x 200 is raised to the minimum size, which is the design size.
        const QSize taken = size.expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
        EXPECT_EVENTUALLY_EQ(window.size(), taken);
    }

    // Holds the archive path and the settings.ini file, and is removed with the fixture.
    QTemporaryDir m_dir;
    RecordingPrompter m_prompter;
};

TEST_F(WindowSize, OpensAtTheDesignSizeWithEveryControlInItsDesignPlace)
{
    auto window = openWindow();
    // Only the client area is compared, so the result doesn't depend on the platform's frame.
    EXPECT_EQ(window->centralWidget()->size(), kDesignSize);
    for (const Place& place : kPlaces) {
        auto* control = window->findChild<QWidget*>(QLatin1String(place.name));
        ASSERT_NE(control, nullptr) << place.name;
        EXPECT_EQ(control->geometry(), place.design) << place.name;
    }
    // The window can be maximised.
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->minimumSize(), window->size()) << "the design size is the smallest";
}

TEST_F(WindowSize, ExtraRoomGoesToTheListsAndTheBoxesWhileButtonsKeepTheirSize)
{
    auto window = openWindow();
    // What the frame adds around the client area; adding it to each target makes the client area
    // land on exactly that size.
    const QSize frameExtra = window->size() - window->centralWidget()->size();
    // Returning to kDesignSize makes dx and dy zero, so every control must be back in its design
    // place.
    for (const QSize grown : {QSize(1000, 600), QSize(850, 900), QSize(1600, 1100), kDesignSize}) {
        resizeTo(*window, grown + frameExtra);
        // Fatal, because the expected places below are only correct for this exact client size.
        ASSERT_EQ(window->centralWidget()->size(), grown);
        const int dx = grown.width() - kDesignSize.width();
        const int dy = grown.height() - kDesignSize.height();
        for (const Place& place : kPlaces) {
            auto* control = window->findChild<QWidget*>(QLatin1String(place.name));
            EXPECT_EQ(control->geometry(), expectedPlace(place, dx, dy))
                << place.name << " at " << grown.width() << " x " << grown.height();
        }
        // The information text wraps at the panel's new width.
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("Label1"))->width(),
                  window->findChild<QWidget*>(QStringLiteral("Label1Area"))->width());
        // The buttons stay the same gap away from the right end of their boxes.
        EXPECT_EQ(window->copyButton()->x() - window->pathBox()->geometry().right(), twips(11760 - 11655) + 1);
        // QRect::right() is left + width - 1, so the measured gap is one more than the twips gap.
        EXPECT_EQ(window->findButton()->x() - window->searchBox()->geometry().right(), twips(11760 - 11655) + 1);
    }
}

TEST_F(WindowSize, TheBlueFieldFillsTheGrownWindowDownToTheWhiteFooterStrip)
{
    auto window = openWindow();
    const QSize frameExtra = window->size() - window->centralWidget()->size();
    resizeTo(*window, QSize(1100, 900) + frameExtra);
    const QImage picture = window->centralWidget()->grab().toImage();
    // The footer strip is 240 twips high, measured up from the bottom of the 900-pixel client
    // area.
    const int footerTop = 900 - twips(9000 - 8760);
    // Two pixels above the footer, the colour must be clearly blue: its blue part exceeds its red
    // part by more than 40.
    const QColor aboveFooter = picture.pixelColor(2, footerTop - 2);
    EXPECT_GT(aboveFooter.blue(), aboveFooter.red() + 40) << "the field reaches the footer";
    EXPECT_EQ(picture.pixelColor(2, footerTop + 2), QColor(Qt::white));
    // The bottom-right corner of the 1100 x 900 client area lies in the footer, so it is white.
    EXPECT_EQ(picture.pixelColor(1098, 898), QColor(Qt::white));
}

TEST_F(WindowSize, CannotBeMadeSmallerThanTheDesignSize)
{
    auto window = openWindow();
    const QSize designWindow = window->size();
    // The request is below the minimum, so resizeTo expects the size to be clamped back to the
    // design size.
    resizeTo(*window, QSize(300, 200));
    EXPECT_EQ(window->size(), designWindow);
    EXPECT_EQ(window->centralWidget()->size(), kDesignSize);
}

TEST_F(WindowSize, SizePlaceAndMaximisedStateComeBackInTheNextRun)
{
    // One settings file is shared by all three runs of the window.
    QSettings settings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QRect placed;
    {
        auto window = openWindow(&settings);
        window->setGeometry(QRect(QPoint(60, 70), QSize(1000, 700)));
        orvandel::testing::eventually([&] { return window->size() == QSize(1000, 700); });
        // The settled geometry is recorded rather than the requested one, because the platform can
        // adjust where a window is placed.
        placed = window->geometry();
        window->close();
    }
    {
        auto window = openWindow(&settings);
        EXPECT_EQ(window->geometry(), placed) << "not centred at the design size again";
        // cds grows in height only (multiplier 0, 0, 0, 1), so its height is its design height
        // plus the client area's vertical growth.
        EXPECT_EQ(window->centralWidget()->findChild<QWidget*>(QStringLiteral("cds"))->height(),
                  twips(8295) + window->centralWidget()->height() - kDesignSize.height());
        window->showMaximized();
        // Taken once the platform has given the window the screen's room.
        orvandel::testing::eventually([&] { return window->isMaximized() && window->geometry() != placed; });
        window->close();
    }
    auto window = openWindow(&settings);
    // The third run reopens maximised.
    EXPECT_TRUE(window->isMaximized());
}

TEST_F(WindowSize, AWindowLastSeenOnAScreenThatIsGoneOpensOnOneThatIsThere)
{
    QSettings settings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    {
        auto window = openWindow(&settings);
        // As if it had been on a second monitor far to the right that has since been unplugged.
        window->setGeometry(QRect(QPoint(9000, 7000), QSize(900, 650)));
        // Checks that the window really ended up off-screen; otherwise the second run would prove
        // nothing.
        ASSERT_EVENTUALLY(!window->screen()->availableGeometry().intersects(window->frameGeometry()));
        window->close();
    }
    auto window = openWindow(&settings);
    const QRect available = window->screen()->availableGeometry();
    // Overlapping the available area is enough; the exact position is not fixed.
    EXPECT_TRUE(available.intersects(window->frameGeometry()))
        << window->frameGeometry().x() << ", " << window->frameGeometry().y();
    EXPECT_EQ(window->size(), QSize(900, 650)) << "the size is kept";
}

TEST_F(WindowSize, WithoutSettingsNothingIsRemembered)
{
    auto first = openWindow();
    // This size is not stored, because the window was given no settings object.
    first->resize(1200, 900);
    first->close();
    auto second = openWindow();
    // The first window still exists here, yet the second still opens at the design size.
    EXPECT_EQ(second->centralWidget()->size(), kDesignSize);
}

} // namespace

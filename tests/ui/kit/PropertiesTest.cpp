/*
 * Checks how the button's properties are saved and restored: PropertyBag keeps only values that
 * differ from a given default, InitProperties fills a new instance from the form's ambient values,
 * and WriteProperties and ReadProperties round-trip them. It also checks that setters report their
 * key through PropertyChanged and repaint, that the caption yields the access key, and that
 * Enabled tracks the button's own setting. formAmbient builds the ambient values each test passes
 * in.
 */
#include "support/ButtonWindow.h"

#include "ui/kit/PropertyBag.h"
#include "ui/kit/TAVXpButton.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Fonts are compared whole, so size and weight must match the stored font.
QFont tahoma(double points, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A form's ambient values: its font is always Tahoma 9.75, with the given display name and fore
// colour.
AmbientProperties formAmbient(const QString& name, ColorValue foreColor)
{
    AmbientProperties ambient;
    ambient.font = tahoma(9.75, false);
    ambient.displayName = name;
    ambient.foreColor = foreColor;
    return ambient;
}

// Named system colours; a new instance's ForeColor is windowFrame even when the form's colour is
// buttonText.
constexpr ColorValue buttonText = systemColorValue(SystemColor::ButtonText);
constexpr ColorValue windowFrame = systemColorValue(SystemColor::WindowFrame);

} // namespace

TEST(PropertyBag, StoresOnlyWhatDiffersFromTheDefault)
{
    PropertyBag bag;
    // With a third argument the value is stored only when it differs from it: "Find" differs from
    // "Command2" and is kept, true equals true and is not.
    bag.write(QStringLiteral("Caption"), QStringLiteral("Find"), QStringLiteral("Command2"));
    bag.write(QStringLiteral("Enabled"), true, true);
    // With no default given the value is always stored, here 0.
    bag.write(QStringLiteral("ForeColor"), ColorValue(0));
    EXPECT_TRUE(bag.contains(QStringLiteral("Caption")));
    EXPECT_FALSE(bag.contains(QStringLiteral("Enabled")));
    EXPECT_TRUE(bag.contains(QStringLiteral("ForeColor")));
    EXPECT_EQ(bag.read(QStringLiteral("Caption"), QString()), QStringLiteral("Find"));
    // A missing key reads back as the default passed to read.
    EXPECT_EQ(bag.read(QStringLiteral("Enabled"), false), false);

    // Writing the default again drops the stored value, so the bag shows the latest save only.
    bag.write(QStringLiteral("Caption"), QStringLiteral("Command2"), QStringLiteral("Command2"));
    EXPECT_FALSE(bag.contains(QStringLiteral("Caption")));
}

TEST(Properties, ANewInstanceTakesTheAmbientValues)
{
    TAVXpButton button;
    button.InitProperties(formAmbient(QStringLiteral("&Command2"), buttonText));
    // The caption and font come from the ambient values; ForeColor and ForeHover do not.
    EXPECT_EQ(button.Caption(), QStringLiteral("&Command2"));
    EXPECT_EQ(button.font(), tahoma(9.75, false));
    EXPECT_TRUE(button.Enabled());
    EXPECT_EQ(button.ForeColor(), windowFrame);
    EXPECT_EQ(button.ForeHover(), 0u);
    // A new instance gets no access key until its caption is set.
    EXPECT_TRUE(button.AccessKeys().isEmpty());
}

TEST(Properties, SavingANewInstanceStoresForeColorAlwaysAndForeHoverUnlessTheFormsTextIsBlack)
{
    const struct {
        ColorValue formForeColor;
        bool foreHoverStored;
    } cases[] = {{buttonText, true}, {rgbColorValue(0, 0, 0), false}};
    for (const auto& c : cases) {
        const AmbientProperties ambient = formAmbient(QStringLiteral("Command2"), c.formForeColor);
        TAVXpButton button;
        button.InitProperties(ambient);
        PropertyBag bag;
        button.WriteProperties(bag, ambient);
        // ForeHover is stored when the form's text is buttonText and left out when it is black.
        EXPECT_EQ(bag.contains(QStringLiteral("ForeHover")), c.foreHoverStored) << std::hex << c.formForeColor;
        // The default 1 would show a missing key; windowFrame coming back proves ForeColor is
        // stored.
        EXPECT_EQ(bag.read(QStringLiteral("ForeColor"), ColorValue(1)), windowFrame);
        EXPECT_FALSE(bag.contains(QStringLiteral("Caption")));
        EXPECT_FALSE(bag.contains(QStringLiteral("Font")));
        // Caption, Font and Enabled match the ambient values or defaults, so none is written.
        EXPECT_FALSE(bag.contains(QStringLiteral("Enabled")));
    }
}

TEST(Properties, ASavedInstanceComesBackAsItWasSaved)
{
    const AmbientProperties ambient = formAmbient(QStringLiteral("Command4"), buttonText);
    TAVXpButton saved;
    saved.InitProperties(ambient);
    saved.setCaption(QStringLiteral("&Copy"));
    saved.setFont(tahoma(8.25, true));
    saved.setForeColor(windowFrame);
    saved.setForeHover(rgbColorValue(0, 0, 0));
    saved.setEnabled(false);
    PropertyBag bag;
    saved.WriteProperties(bag, ambient);

    TAVXpButton loaded;
    loaded.ReadProperties(bag, ambient);
    EXPECT_EQ(loaded.Caption(), QStringLiteral("&Copy"));
    EXPECT_EQ(loaded.font(), tahoma(8.25, true));
    EXPECT_EQ(loaded.ForeColor(), windowFrame);
    EXPECT_EQ(loaded.ForeHover(), 0u);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_FALSE(loaded.isEnabled());
    // The access key is the letter after the single ampersand, lower-cased: "&Copy" gives "c".
    EXPECT_EQ(loaded.AccessKeys(), QStringLiteral("c"));
}

TEST(Properties, ASavedInstanceWithoutForeHoverHoversInItsForeColor)
{
    // The OK and Cancel buttons: their hover colour equals the form's text colour, so it is never stored.
    PropertyBag bag;
    bag.write(QStringLiteral("Caption"), QStringLiteral("OK"));
    bag.write(QStringLiteral("ForeColor"), buttonText);
    TAVXpButton button;
    button.ReadProperties(bag, formAmbient(QStringLiteral("cmdOK"), buttonText));
    // With no ForeHover stored, the hover colour is the ForeColor just read.
    EXPECT_EQ(button.ForeHover(), buttonText);

    PropertyBag literal;
    literal.write(QStringLiteral("ForeColor"), rgbColorValue(10, 20, 30));
    // Read into the same button again: a missing Caption falls back to the ambient name "cmdOK",
    // not the earlier "OK".
    button.ReadProperties(literal, formAmbient(QStringLiteral("cmdOK"), buttonText));
    EXPECT_EQ(button.ForeColor(), rgbColorValue(10, 20, 30));
    EXPECT_EQ(button.ForeHover(), rgbColorValue(10, 20, 30));
    EXPECT_EQ(button.Caption(), QStringLiteral("cmdOK"));
}

TEST(Properties, ReadingPropertiesNeitherRepaintsNorReportsChanges)
{
    TAVXpButton button;
    button.resize(65, 23);
    button.Redraw(false);
    const QImage before = button.surface();
    QSignalSpy changes(&button, &TAVXpButton::PropertyChanged);
    PropertyBag bag;
    bag.write(QStringLiteral("Caption"), QStringLiteral("Find"));
    bag.write(QStringLiteral("Font"), tahoma(8.25, true));
    bag.write(QStringLiteral("Enabled"), false);
    button.ReadProperties(bag, formAmbient(QStringLiteral("Command2"), buttonText));
    // Reading a bag leaves the drawn surface untouched and raises no PropertyChanged.
    EXPECT_EQ(button.surface(), before);
    EXPECT_EQ(changes.count(), 0);
}

TEST(Properties, SettersReportTheirKeyAndAllButForeHoverRepaint)
{
    TAVXpButton button;
    button.resize(65, 23);
    button.Redraw(false);
    QSignalSpy changes(&button, &TAVXpButton::PropertyChanged);

    const struct {
        const char* key;
        std::function<void()> set;
        bool repaints;
    } cases[] = {
        {"Caption", [&] { button.setCaption(QStringLiteral("Find")); }, true},
        {"ForeColor", [&] { button.setForeColor(rgbColorValue(200, 0, 0)); }, true},
        {"Font", [&] { button.setFont(tahoma(14, true)); }, true},
        {"ForeHover", [&] { button.setForeHover(rgbColorValue(0, 200, 0)); }, false},
        {"Enabled", [&] { button.setEnabled(false); }, true},
    };
    // The cases run in order on one button, so each surface is compared with the one the case
    // before left.
    for (const auto& c : cases) {
        changes.clear();
        const QImage before = button.surface();
        c.set();
        ASSERT_EQ(changes.count(), 1) << c.key;
        EXPECT_EQ(changes.at(0).at(0).toString(), QLatin1String(c.key));
        // Each setter changes the surface except setForeHover.
        EXPECT_EQ(button.surface() != before, c.repaints) << c.key;
    }
    // The last case disabled the button, so the Disabled face remains.
    EXPECT_EQ(faceShown(button), ButtonFace::Disabled);
}

TEST(Properties, TheCaptionSetterDerivesTheAccessKey)
{
    TAVXpButton button;
    // "&&" stands for a literal ampersand, so only "&C" marks the key, giving "c".
    button.setCaption(QStringLiteral("A&&B&C"));
    EXPECT_EQ(button.AccessKeys(), QStringLiteral("c"));
    button.setCaption(QStringLiteral("A&&B"));
    // With no single ampersand left there is no access key.
    EXPECT_TRUE(button.AccessKeys().isEmpty());
}

TEST(Properties, EnabledIsTheButtonsOwnSettingNotItsWindows)
{
    QWidget window;
    auto* button = new TAVXpButton(&window);
    button->resize(65, 23);
    button->Redraw(false);

    window.setEnabled(false);
    // Disabling the window leaves Enabled true and the face Normal.
    EXPECT_TRUE(button->Enabled());
    EXPECT_EQ(faceShown(*button), ButtonFace::Normal);

    window.setEnabled(true);
    // Calling QWidget's setEnabled directly still updates Enabled and the face.
    static_cast<QWidget*>(button)->setEnabled(false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(faceShown(*button), ButtonFace::Disabled);
    // setDisabled(false) brings both back too.
    button->setDisabled(false);
    EXPECT_TRUE(button->Enabled());
    EXPECT_EQ(faceShown(*button), ButtonFace::Normal);
}

/*
 * Keeps the user's choices for reading inside files in QSettings and turns them into InsideOptions
 * for a walk. addInsideOptions builds menu actions that write their setting the moment they are
 * triggered or toggled. rememberedInsideOptions reads the same keys back, so a walk started later
 * picks up the change with no other link between the two.
 */
#include "ui/main/InsideOptionsMenu.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QSettings>

namespace orvandel {

namespace {

const QString kArchivesKey = QStringLiteral("Options/LookInsideArchives"); // "never", "indexed" or "all"
const QString kArchiveLimitKey = QStringLiteral("Options/LookInsideArchivesUpToMB");
const QString kDetailsKey = QStringLiteral("Options/ReadMediaDetails");
constexpr qlonglong kDefaultLimitMb = 100;

std::int64_t limitMb()
{
    // A missing, unparsable, zero or negative value falls back to 100 MB.
    const std::int64_t mb = QSettings().value(kArchiveLimitKey, kDefaultLimitMb).toLongLong();
    return mb > 0 ? mb : kDefaultLimitMb;
}

} // namespace

InsideOptions rememberedInsideOptions()
{
    const QSettings settings;
    InsideOptions options;
    const QString archives = settings.value(kArchivesKey).toString();
    // Any other stored text, or none, leaves archives at the InsideOptions default.
    if (archives == QLatin1String("never"))
        options.archives = InsideOptions::Archives::Never;
    else if (archives == QLatin1String("all"))
        options.archives = InsideOptions::Archives::All;
    // Megabytes become bytes; the default of 100 gives 104857600.
    options.maxStreamedBytes = limitMb() * 1024 * 1024;
    options.details = settings.value(kDetailsKey, true).toBool();
    return options;
}

void addInsideOptions(QMenu* menu)
{
    QMenu* archives = menu->addMenu(QCoreApplication::translate("InsideOptions", "Look inside archives"));
    archives->setObjectName(QStringLiteral("mnuLookInside"));
    // A QActionGroup is exclusive by default, so checking one choice unchecks the others.
    auto* group = new QActionGroup(archives);
    const InsideOptions remembered = rememberedInsideOptions();
    // The All caption shows the limit as read when the menu is built.
    const struct {
        const char* name;
        QString caption;
        const char* value;
        InsideOptions::Archives choice;
    } choices[] = {
        {"mnuLookInsideNever", QCoreApplication::translate("InsideOptions", "Never"), "never",
         InsideOptions::Archives::Never},
        {"mnuLookInsideIndexed", QCoreApplication::translate("InsideOptions", "zip/7z/iso only"), "indexed",
         InsideOptions::Archives::Indexed},
        {"mnuLookInsideAll", QCoreApplication::translate("InsideOptions", "All, up to %1 MB").arg(limitMb()), "all",
         InsideOptions::Archives::All},
    };
    for (const auto& choice : choices) {
        QAction* action = archives->addAction(choice.caption);
        action->setObjectName(QLatin1String(choice.name));
        action->setCheckable(true);
        action->setActionGroup(group);
        action->setChecked(remembered.archives == choice.choice);
        const QString value = QLatin1String(choice.value);
        // Only the stored text changes; with the action as context, the connection ends when the
        // action does.
        QObject::connect(action, &QAction::triggered, action, [value] { QSettings().setValue(kArchivesKey, value); });
    }

    QAction* details = menu->addAction(QCoreApplication::translate("InsideOptions", "Read media details"));
    details->setObjectName(QStringLiteral("mnuReadDetails"));
    details->setCheckable(true);
    details->setChecked(remembered.details);
    // toggled rather than triggered, so every change of the check state is stored.
    QObject::connect(details, &QAction::toggled, details, [](bool on) { QSettings().setValue(kDetailsKey, on); });
}

} // namespace orvandel

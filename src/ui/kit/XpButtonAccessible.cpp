/*
 * Gives assistive technology a view of TAVXpButton. The factory hands out an interface only for
 * objects of exactly that class. The interface reads the button's own Enabled and Caption, and
 * turns the press action into the button's Click signal.
 */
#include "ui/kit/XpButtonAccessible.h"

#include "ui/kit/TAVXpButton.h"

#include <QAccessibleWidget>

namespace orvandel {

namespace {

// The caption as read aloud: "&" marks the access key, "&&" stands for one "&".
QString captionText(const QString& caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after an "&" is kept and the "&" dropped: "&Open" reads "Open" and "A&&B"
        // reads "A&B"; a lone "&" at the end stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

class XpButtonInterface : public QAccessibleWidget {
public:
    explicit XpButtonInterface(TAVXpButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        // The caption is read only for the name, and only when no accessible name was set.
        if (kind == QAccessible::Name && text.isEmpty())
            text = captionText(button()->Caption());
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.disabled = !button()->Enabled();
        return state;
    }

    QStringList actionNames() const override
    {
        return button()->Enabled() ? QStringList{pressAction()} + QAccessibleWidget::actionNames()
                                   : QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && button()->Enabled())
            Q_EMIT button()->Click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    TAVXpButton* button() const { return static_cast<TAVXpButton*>(widget()); }
};

} // namespace

QAccessibleInterface* xpButtonAccessible(const QString& className, QObject* object)
{
    auto* button = qobject_cast<TAVXpButton*>(object);
    // qobject_cast also accepts subclasses; the class-name check turns them away.
    if (!button || className != QLatin1String(TAVXpButton::staticMetaObject.className()))
        return nullptr;
    return new XpButtonInterface(button);
}

} // namespace orvandel

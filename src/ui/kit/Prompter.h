#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace orvandel {

// How the program talks to the user in modal message boxes (title " ").
// Windows ask through this interface so tests can answer for the user.
class Prompter {
public:
    enum class Icon { Exclamation, Information, Stop };

    virtual ~Prompter() = default;
    virtual void inform(QWidget* parent, const QString& text, Icon icon) = 0;
    // True only when the user chose Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, Icon icon) = 0;
    // One of choices, each a button named for what it does, beside Cancel;
    // the position of the one chosen, or -1 for Cancel (and Escape). A
    // prompter that cannot ask answers Cancel.
    virtual int askChoice(QWidget* parent, const QString& text, const QStringList& choices, Icon icon)
    {
        Q_UNUSED(parent);
        Q_UNUSED(text);
        Q_UNUSED(choices);
        Q_UNUSED(icon);
        return -1;
    }
    // One line the user types in answer to text, starting from offered:
    // what was typed when OK (or Enter) closes the question, nothing when
    // Cancel, Escape or the title bar's close does. A prompter that cannot
    // ask answers nothing.
    virtual std::optional<QString> askText(QWidget* parent, const QString& text, const QString& offered)
    {
        Q_UNUSED(parent);
        Q_UNUSED(text);
        Q_UNUSED(offered);
        return std::nullopt;
    }
    // A file the user picks to read or to write; empty when cancelled.
    virtual QString askOpenFile(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString askSaveFile(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // A folder the user picks (the desktop's own chooser where it has one);
    // empty when cancelled. A prompter that cannot ask answers empty.
    virtual QString askFolder(QWidget* parent, const QString& caption)
    {
        Q_UNUSED(parent);
        Q_UNUSED(caption);
        return QString();
    }
    // As askSaveFile, the chooser starting at suggestedPath (a directory and
    // a file name); a prompter that cannot suggest asks as askSaveFile does.
    virtual QString askSaveFileAt(QWidget* parent, const QString& caption, const QString& filter,
                                  const QString& suggestedPath)
    {
        Q_UNUSED(suggestedPath);
        return askSaveFile(parent, caption, filter);
    }
};

class MessageBoxPrompter : public Prompter {
public:
    void inform(QWidget* parent, const QString& text, Icon icon) override;
    bool askYesNo(QWidget* parent, const QString& text, Icon icon) override;
    int askChoice(QWidget* parent, const QString& text, const QStringList& choices, Icon icon) override;
    std::optional<QString> askText(QWidget* parent, const QString& text, const QString& offered) override;
    QString askOpenFile(QWidget* parent, const QString& caption, const QString& filter) override;
    QString askSaveFile(QWidget* parent, const QString& caption, const QString& filter) override;
    QString askFolder(QWidget* parent, const QString& caption) override;
    QString askSaveFileAt(QWidget* parent, const QString& caption, const QString& filter,
                          const QString& suggestedPath) override;
};

} // namespace orvandel

#pragma once

#include "ui/kit/Prompter.h"

#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <optional>

namespace orvandel::testing {

// Answers message boxes for the user and remembers what was shown.
class RecordingPrompter : public Prompter {
public:
    struct Shown {
        QString text;
        Icon icon;
        bool question;
        // Whether the window asking was on screen and drawn (shown and
        // exposed) when it asked: what the user saw behind the question.
        bool windowExposed = false;
    };

    void inform(QWidget* parent, const QString& text, Icon icon) override { record(parent, text, icon, false); }
    bool askYesNo(QWidget* parent, const QString& text, Icon icon) override
    {
        record(parent, text, icon, true);
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }

    int askChoice(QWidget* parent, const QString& text, const QStringList& offered, Icon icon) override
    {
        record(parent, text, icon, true);
        choicesOffered = offered;
        if (choices.empty())
            return -1;
        const int chosen = choices.front();
        choices.pop_front();
        return chosen;
    }

    std::optional<QString> askText(QWidget* parent, const QString& text, const QString& offered) override
    {
        record(parent, text, Icon::Information, true);
        textsOffered.push_back(offered);
        if (texts.empty())
            return std::nullopt;
        const std::optional<QString> typed = texts.front();
        texts.pop_front();
        return typed;
    }

    QString askOpenFile(QWidget* parent, const QString& caption, const QString&) override
    {
        record(parent, caption, Icon::Information, true);
        return fileAnswer;
    }
    QString askSaveFile(QWidget* parent, const QString& caption, const QString&) override
    {
        record(parent, caption, Icon::Information, true);
        return fileAnswer;
    }
    QString askFolder(QWidget* parent, const QString& caption) override
    {
        record(parent, caption, Icon::Information, true);
        return folderAnswer;
    }
    QString askSaveFileAt(QWidget* parent, const QString& caption, const QString& filter,
                          const QString& suggestedPath) override
    {
        suggestedSavePath = suggestedPath;
        return askSaveFile(parent, caption, filter);
    }

    std::vector<Shown> shown;
    QString fileAnswer; // what the file choosers answer; empty means Cancel
    QString folderAnswer; // what the folder chooser answers; empty means Cancel
    QString suggestedSavePath; // where the last save chooser was asked to start
    std::deque<bool> answers; // Yes (true) or No for the next questions; No when empty
    std::deque<int> choices; // the choice made at the next choice questions; Cancel (-1) when empty
    QStringList choicesOffered; // the choices the last choice question offered
    std::deque<std::optional<QString>> texts; // typed at the next text questions (nothing: Cancel); Cancel when empty
    QStringList textsOffered; // what each text question offered to start from, in order

private:
    void record(QWidget* parent, const QString& text, Icon icon, bool question)
    {
        const QWidget* window = parent ? parent->window() : nullptr;
        const bool exposed = window && window->isVisible() && window->windowHandle() &&
                             window->windowHandle()->isExposed();
        shown.push_back({text, icon, question, exposed});
    }
};

} // namespace orvandel::testing

#pragma once

#include "app/Prompter.h"

#include <QStringList>

#include <deque>

namespace orvandel::testing {

// Answers message boxes for the user and remembers what was shown.
class RecordingPrompter : public Prompter {
public:
    struct Shown {
        QString text;
        Icon icon;
        bool question;
    };

    void inform(QWidget*, const QString& text, Icon icon) override { shown.push_back({text, icon, false}); }
    bool askYesNo(QWidget*, const QString& text, Icon icon) override
    {
        shown.push_back({text, icon, true});
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }

    int askChoice(QWidget*, const QString& text, const QStringList& offered, Icon icon) override
    {
        shown.push_back({text, icon, true});
        choicesOffered = offered;
        if (choices.empty())
            return -1;
        const int chosen = choices.front();
        choices.pop_front();
        return chosen;
    }

    QString askOpenFile(QWidget*, const QString& caption, const QString&) override
    {
        shown.push_back({caption, Icon::Information, true});
        return fileAnswer;
    }
    QString askSaveFile(QWidget*, const QString& caption, const QString&) override
    {
        shown.push_back({caption, Icon::Information, true});
        return fileAnswer;
    }
    QString askFolder(QWidget*, const QString& caption) override
    {
        shown.push_back({caption, Icon::Information, true});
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
};

} // namespace orvandel::testing

#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Gives one test process places of its own: a home, settings, data and
// cache folders and a temporary folder, all inside one scratch folder that
// goes when the process ends. CTest runs tests side by side, one process
// per test; without this, an option one test saves (reading file contents,
// say) reaches another test through the user's settings, and two tests can
// meet in the same temporary names. Programs the test starts inherit it.
class ScratchEnvironment {
public:
    ScratchEnvironment();
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;
    ~ScratchEnvironment();

    bool isValid() const { return m_root.isValid(); }

private:
    QTemporaryDir m_root;
    QByteArray m_previousTemp;
};

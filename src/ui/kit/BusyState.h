#pragma once

#include <QPointer>
#include <QString>

#include <vector>

class QLineEdit;
class QProgressBar;
class QWidget;

namespace orvandel {

class StatusLine;
class TAVXpButton;

// The window's state while a long operation runs: the inner area and the
// menu bar take no input, Find and Copy look unusable, and the control that
// had the keyboard focus gets it back afterwards. The status line and the
// progress bar stay live so the operation can report how far it is.
class BusyState {
public:
    struct Controls {
        QWidget* window = nullptr;          // whose focus is remembered
        std::vector<QWidget*> disabled;     // take no input while busy (inner area, menu bar)
        std::vector<QWidget*> frozen;       // not repainted while busy (large views)
        // The buttons draw their own setting, not their window's: they are
        // told so that they do not look usable while nothing takes a click.
        TAVXpButton* findButton = nullptr;
        TAVXpButton* copyButton = nullptr;  // usable only while pathBox holds a path
        QLineEdit* pathBox = nullptr;
        QProgressBar* progress = nullptr;
        StatusLine* statusLine = nullptr;
    };

    BusyState() = default;
    explicit BusyState(Controls controls);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    // Copy follows the path box, and stays off while busy.
    void updateCopy();

    // Progress over count steps; tick() shows the step and the status text
    // and lets the window paint; done() empties the bar.
    void startProgress(qsizetype count);
    void tick(qsizetype position, const QString& status);
    void done();

private:
    Controls m_controls;
    bool m_busy = false;
    // Disabling the inner area takes the focus away; it goes back here.
    QPointer<QWidget> m_focusBefore;
};

// Busy for as long as the scope lives; afterwards the state is what it was
// before, so a scope inside another busy operation leaves it busy.
class BusyScope {
public:
    explicit BusyScope(BusyState& state) : m_state(state), m_wasBusy(state.isBusy()) { m_state.setBusy(true); }
    ~BusyScope() { m_state.setBusy(m_wasBusy); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyState& m_state;
    bool m_wasBusy;
};

} // namespace orvandel

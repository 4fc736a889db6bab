#pragma once

#include "core/catalogue/Sqlite.h"
#include "core/text/VisibleText.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace orvandel {

// How a command ended: the process's exit code.
enum class CliExit : int {
    Done = 0,
    Refused = 1,  // refused or not found: "Already included!", no such disk, nothing found
    BadInput = 2, // bad usage, unreadable input, a catalogue that cannot be opened or written
    Busy = 3,     // another program is changing the catalogue: try again
};

// The exit code for a catalogue that refused a read or a write: Busy for a
// lock another program holds, BadInput for everything else.
CliExit exitFor(StoreFailure failure);

// The cause of a catalogue's refusal in words for the user: a full disk, a
// lock, a read-only file or a damaged one are named as such; any other
// fault is told in the engine's own words.
QString storeFailureText(StoreFailure failure, const QString& engineMessage);


// Writes a command's results to standard output, as lines of text for
// people or as one JSON document for scripts, and its messages and progress
// to standard error. Text is written as UTF-8. Text output and messages pass
// through visibleText, so a name can neither drive the terminal nor split a
// record over two lines; the JSON document holds every text exactly (JSON
// escapes control characters itself).
class CliOutput {
public:
    explicit CliOutput(bool json) : m_json(json) {}

    bool json() const { return m_json; }

    // One line of text (text mode only; ignored in JSON mode).
    void line(const QString& text) const;
    // One record: its fields on one line, separated by tabs (text mode only).
    void record(const QStringList& fields) const;
    // The JSON document (JSON mode only; ignored in text mode).
    void document(const QJsonValue& value) const;
    // A message on standard error, prefixed with the program's name.
    void message(const QString& text) const;

    // Progress on standard error, rewriting one line, only when standard
    // error is a terminal; finishProgress() clears that line.
    void progress(const QString& text);
    void finishProgress();

private:
    bool m_json = false;
    bool m_progressShown = false;
};

} // namespace orvandel

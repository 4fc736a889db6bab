#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace orvandel {

// Runs SQLite's quick check of a catalogue file on a thread of its own,
// through a read-only connection of its own, so a large catalogue is
// checked while the program is already in use. On the benchmark's catalogue
// of 1,000,000 entries the check takes longer than start-up may. The file
// is never written.
class IntegrityCheck {
public:
    // Starts the check. done (may be empty) is called on the check's thread
    // when it has finished, with what damageText() will return; it is not
    // called when the check is abandoned.
    IntegrityCheck(const QString& path, std::function<void(const QString& damage)> done = {});
    // Abandons an unfinished check and waits for its thread.
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    // Waits for the check to finish; empty when the file passed, otherwise a
    // message for the user naming the file and what is wrong. A file that
    // another program keeps locked beyond a short wait is left unchecked,
    // not called damaged.
    QString wait();

private:
    void run();

    QString m_path;
    std::function<void(const QString&)> m_done;
    std::mutex m_mutex;
    sqlite3* m_running = nullptr; // the check's connection while it runs, for abandoning it
    bool m_abandoned = false;
    QString m_damage;
    std::thread m_thread;
};

} // namespace orvandel

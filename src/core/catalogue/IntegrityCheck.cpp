#include "core/catalogue/IntegrityCheck.h"

#include "core/catalogue/Maintenance.h"
#include "core/catalogue/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/resource.h>
#include <unistd.h>

namespace orvandel {

namespace {

// The first few problems are enough to tell the user the file is damaged.
constexpr int kProblemsShown = 3;

// Another connection may hold the file for a moment, for instance while it
// rebuilds the journal's index on opening; the check waits for it as a
// reader of the catalogue would.
constexpr int kBusyTimeoutMs = 2000;

// A file another program keeps locked could not be checked; that says
// nothing about whether it is damaged.
bool wasLocked(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

IntegrityCheck::IntegrityCheck(const QString& path, std::function<void(const QString&)> done)
    : m_path(path), m_done(std::move(done)), m_thread([this] { run(); })
{
}

IntegrityCheck::~IntegrityCheck()
{
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        if (m_running)
            sqlite3_interrupt(m_running);
    }
    if (m_thread.joinable())
        m_thread.join();
}

QString IntegrityCheck::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_damage;
}

void IntegrityCheck::run()
{
    // The check reads the whole file, which for a large catalogue takes
    // long; it gives way to the window, whose searches read the same file.
    // On Linux a thread's niceness is its own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    Database db;
    QStringList problems;
    if (!db.open(m_path, SQLITE_OPEN_READONLY)) {
        problems << db.errorMessage();
    } else {
        sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
        {
            std::lock_guard lock(m_mutex);
            if (m_abandoned)
                return;
            m_running = db.handle();
        }
        Statement check = db.prepare("PRAGMA quick_check");
        int rc = check.isValid() ? SQLITE_ROW : SQLITE_ERROR;
        while (check.isValid() && (rc = check.step()) == SQLITE_ROW) {
            const QString line = check.text(0);
            if (line != QLatin1String("ok") && problems.size() < kProblemsShown)
                problems << line;
        }
        {
            std::lock_guard lock(m_mutex);
            m_running = nullptr;
            if (m_abandoned)
                return;
        }
        if (rc != SQLITE_DONE && problems.isEmpty() && !wasLocked(db.errorCode()))
            problems << db.errorMessage();
    }
    if (!problems.isEmpty()) {
        m_damage = QStringLiteral("The catalogue %1 is damaged: %2. It has been left as it is; "
                                  "a backup (%3 or %4) may hold an earlier state.")
                       .arg(QDir::toNativeSeparators(m_path), problems.join(QLatin1String("; ")),
                            QFileInfo(compactBackupPath(m_path)).fileName(),
                            QFileInfo(resetBackupPath(m_path)).fileName());
    }
    if (m_done)
        m_done(m_damage);
}

} // namespace orvandel

#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace orvandel {

// Tells the window when the catalogue was changed by someone else (another
// program, or a connection of the window's own workers) since it last read
// it. It compares the catalogue's data version, one cheap read on the
// window's thread, now and then and whenever asked.
class CatalogueChangeWatch : public QObject {
    Q_OBJECT
public:
    // readVersion gives the catalogue's data version now (nullopt when it
    // cannot be read: nothing is reported then); mayReport says whether the
    // window could show a change at this moment (not while it is busy or a
    // dialog or menu is open; the next look reports it instead).
    CatalogueChangeWatch(std::function<std::optional<std::int64_t>()> readVersion, std::function<bool()> mayReport,
                         int intervalMs, QObject* parent = nullptr);

    // The window is about to read the catalogue: what it reads counts as
    // seen. Call it before reading, so that a change made meanwhile is
    // reported by the next look.
    void markSeen();
    // Looks now, and emits changed() when the version differs from the one
    // seen last.
    void look();
    // Looks no more (the catalogue is closed).
    void stop();

Q_SIGNALS:
    void changed();

private:
    std::function<std::optional<std::int64_t>()> m_readVersion;
    std::function<bool()> m_mayReport;
    std::optional<std::int64_t> m_seen;
    QTimer* m_timer = nullptr;
};

} // namespace orvandel

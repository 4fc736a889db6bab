#pragma once

#include "core/export/ExportRows.h"

#include <QByteArray>
#include <QIODevice>

namespace orvandel {

// An export format: an ExportSink that turns rows into bytes on a device,
// collected in a buffer and written in large pieces.
class ExportWriter : public ExportSink {
public:
    explicit ExportWriter(QIODevice& device) : m_device(device) {}

    // Writes whatever a format closes its document with and flushes the
    // buffer; false when any write to the device failed.
    virtual bool finish();
    bool failed() const { return m_failed; }

protected:
    QByteArray& buffer() { return m_buffer; }
    // Hands the buffer to the device once it has grown large.
    void flushIfLarge()
    {
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void flush();

private:
    static constexpr qsizetype kFlushAt = 1 << 20;

    QIODevice& m_device;
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace orvandel

#pragma once

#include "core/walk/ContentRead.h"

#include <QByteArray>

#include <cstdint>

#include <unistd.h>

namespace orvandel {

// A descriptor read by offset, for the readers of what is inside files; the
// caller keeps the descriptor open.
class DescriptorContent final : public ContentFile {
public:
    explicit DescriptorContent(int fd) : m_fd(fd) {}
    std::int64_t read(std::int64_t offset, char* buffer, std::int64_t length) override
    {
        const ssize_t got = ::pread(m_fd, buffer, static_cast<std::size_t>(length), offset);
        return got < 0 ? -1 : got;
    }

private:
    int m_fd;
};

// The first bytes of file, at most budget of them; fewer when the file is
// shorter or a read fails.
inline QByteArray readContentHead(ContentFile& file, std::int64_t budget)
{
    QByteArray bytes(static_cast<qsizetype>(budget), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const std::int64_t got = file.read(filled, bytes.data() + filled, bytes.size() - filled);
        if (got <= 0)
            break;
        filled += static_cast<qsizetype>(got);
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace orvandel

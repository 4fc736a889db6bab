#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvandel::testing {

// Folders no walk can read, even one run by root: each is given no
// permissions, and root's right to read and search any folder is set aside
// for this thread and for the threads it starts while the object lives (a
// thread takes its capabilities from the one that starts it). Everything is
// put back when the object goes. usable() is false where the folders stay
// readable all the same (a system that keeps root's rights), and a test
// skips then.
class UnreadableFolders {
public:
    explicit UnreadableFolders(QStringList folders) : m_folders(std::move(folders))
    {
        if (::geteuid() == 0) {
            m_header.version = _LINUX_CAPABILITY_VERSION_3;
            m_header.pid = 0;
            if (::syscall(SYS_capget, &m_header, m_saved) == 0) {
                __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
                lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
                m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
            }
        }
        for (const QString& folder : m_folders)
            ::chmod(QFile::encodeName(folder).constData(), 0);
    }

    ~UnreadableFolders()
    {
        for (const QString& folder : m_folders)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    UnreadableFolders(const UnreadableFolders&) = delete;
    UnreadableFolders& operator=(const UnreadableFolders&) = delete;

    bool usable() const
    {
        for (const QString& folder : m_folders) {
            DIR* listing = ::opendir(QFile::encodeName(folder).constData());
            if (listing) {
                ::closedir(listing);
                return false;
            }
        }
        return true;
    }

private:
    QStringList m_folders;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace orvandel::testing

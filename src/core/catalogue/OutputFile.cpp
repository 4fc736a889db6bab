#include "core/catalogue/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A new file beside target under a name nobody else uses, created with the
// mode a new file gets (the user's umask applies); -1 with errno set when
// none can be made.
int createBeside(const QString& target, QString* name)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = info.dir().filePath(QStringLiteral(".%1.%2.part")
                                        .arg(info.fileName())
                                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(*name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

OutputFile::OutputFile(const QString& path, OutputStreams streams)
    : m_path(path), m_plan(planOutput(path, streams))
{
}

OutputFile::~OutputFile()
{
    cancel();
}

bool OutputFile::fail(const QString& error)
{
    m_error = error;
    return false;
}

bool OutputFile::fail(int error)
{
    return fail(systemText(error));
}

bool OutputFile::open()
{
    if (m_plan.way == OutputPlan::Way::Refuse)
        return fail(refusalText(m_plan));
    int fd = -1;
    if (m_plan.way == OutputPlan::Way::Stream) {
        // O_NOFOLLOW and the check after opening: what is opened is the
        // device or pipe that was looked at, not a link put there since.
        fd = ::open(QFile::encodeName(m_plan.target).constData(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
            ::close(fd);
            return fail(QCoreApplication::translate("OutputPath", "it was changed by another program meanwhile"));
        }
    } else {
        fd = createBeside(m_plan.target, &m_temporary);
        if (fd < 0) {
            m_temporary.clear();
            return fail(errno);
        }
        // A replaced file keeps who may read it.
        struct stat old {};
        if (m_plan.way == OutputPlan::Way::Replace && ::stat(QFile::encodeName(m_plan.target).constData(), &old) == 0)
            ::fchmod(fd, old.st_mode & 07777);
    }
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        cancel();
        return fail(m_file.errorString());
    }
    return true;
}

bool OutputFile::commit()
{
    if (!m_file.isOpen())
        return fail(m_error.isEmpty() ? systemText(EBADF) : m_error);
    if (m_plan.way == OutputPlan::Way::Stream) {
        m_file.close();
        return true;
    }
    // The rename must not come before the bytes are on the disk: a crash
    // would otherwise leave an empty file in place of the old one.
    if (::fsync(m_file.handle()) != 0) {
        const int error = errno;
        cancel();
        return fail(error);
    }
    m_file.close();
    if (!stillPlanned(m_plan, m_path)) {
        cancel();
        return fail(QCoreApplication::translate("OutputPath", "it was changed by another program meanwhile"));
    }
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_plan.target).constData()) != 0) {
        const int error = errno;
        cancel();
        return fail(error);
    }
    m_temporary.clear();
    return true;
}

void OutputFile::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

} // namespace orvandel

#include "ScratchEnvironment.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray madeFolder(const QTemporaryDir& root, const char* name)
{
    const QString path = root.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    return QFile::encodeName(path);
}

} // namespace

ScratchEnvironment::ScratchEnvironment()
    : m_root(QDir::tempPath() + QStringLiteral("/orvandel-test-XXXXXX"))
{
    if (!m_root.isValid())
        return;
    m_previousTemp = qgetenv("TMPDIR");
    qputenv("HOME", madeFolder(m_root, "home"));
    qputenv("XDG_CONFIG_HOME", madeFolder(m_root, "config"));
    qputenv("XDG_DATA_HOME", madeFolder(m_root, "data"));
    qputenv("XDG_CACHE_HOME", madeFolder(m_root, "cache"));
    qputenv("XDG_STATE_HOME", madeFolder(m_root, "state"));
    qputenv("TMPDIR", madeFolder(m_root, "tmp"));
}

ScratchEnvironment::~ScratchEnvironment()
{
    // The scratch folder is removed below; nothing after this must make
    // temporary files inside it.
    if (m_previousTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_previousTemp);
}

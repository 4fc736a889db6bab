/*
 * Carries out CliOutput: results go to standard output, and messages and progress go to standard
 * error, all as raw bytes through one fwrite helper. The mode chosen at construction decides which
 * of line, record and document writes anything, so a command may call all three and only one kind
 * reaches standard output. Progress keeps a single rewritable terminal line, and finishProgress
 * clears it once the work ends.
 */
#include "CliOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

namespace orvandel {

namespace {

// The bytes are written as they are, with nothing added; callers append their own newline.
void write(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

} // namespace

void CliOutput::line(const QString& text) const
{
    if (!m_json)
        write(stdout, visibleText(text).toUtf8() + '\n');
}

void CliOutput::record(const QStringList& fields) const
{
    if (m_json)
        return;
    QStringList shown;
    shown.reserve(fields.size());
    for (const QString& field : fields)
        shown << visibleText(field);
    write(stdout, shown.join(QLatin1Char('\t')).toUtf8() + '\n');
}

void CliOutput::document(const QJsonValue& value) const
{
    if (!m_json)
        return;
    QJsonDocument document;
    if (value.isArray())
        document.setArray(value.toArray());
    else
        document.setObject(value.toObject());
    write(stdout, document.toJson(QJsonDocument::Indented));
}

void CliOutput::message(const QString& text) const
{
    // Standard output is flushed first so that, when both streams reach one terminal or file, a
    // message appears after the results already written instead of ahead of them.
    std::fflush(stdout);
    write(stderr, "orvandel-cli: " + visibleText(text).toUtf8() + '\n');
}

void CliOutput::progress(const QString& text)
{
    // When standard error is a pipe or a file, nothing is written and m_progressShown stays false,
    // so finishProgress writes nothing either.
    if (!::isatty(STDERR_FILENO))
        return;
    // Keep to one terminal line so the carriage return rewrites it.
    constexpr qsizetype kWidth = 78;
    const QString visible = visibleText(text);
    // Text longer than 78 characters keeps only its last 75, with "..." before them. A
    // 100-character path therefore shows as "..." plus its final 75 characters, 78 in all.
    const QString shown = visible.size() > kWidth ? QStringLiteral("...") + visible.right(kWidth - 3) : visible;
    // "\r" returns to the start of the line and ESC [K erases to its end, so a shorter text leaves
    // nothing of a longer one behind it.
    write(stderr, "\r\x1b[K" + shown.toUtf8());
    std::fflush(stderr);
    m_progressShown = true;
}

void CliOutput::finishProgress()
{
    if (!m_progressShown)
        return;
    write(stderr, "\r\x1b[K");
    std::fflush(stderr);
    m_progressShown = false;
}

CliExit exitFor(StoreFailure failure)
{
    // Only Busy has an exit code of its own; None, Other and every other failure end with
    // BadInput.
    return failure == StoreFailure::Busy ? CliExit::Busy : CliExit::BadInput;
}

QString storeFailureText(StoreFailure failure, const QString& engineMessage)
{
    switch (failure) {
    case StoreFailure::Busy:
        return QStringLiteral("another program is changing the catalogue; try again when it has finished");
    case StoreFailure::Full:
        return QStringLiteral("the disk holding the catalogue is full");
    case StoreFailure::ReadOnly:
        return QStringLiteral("the catalogue cannot be written (a read-only file, folder or medium)");
    case StoreFailure::Damaged:
        return QStringLiteral("the catalogue is damaged (%1)").arg(engineMessage);
    case StoreFailure::None:
    case StoreFailure::Other:
        break;
    }
    // None and Other, and any value outside the switch, give the engine's message unchanged.
    return engineMessage;
}

} // namespace orvandel

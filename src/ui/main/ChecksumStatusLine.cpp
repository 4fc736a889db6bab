/*
 * Builds the status-line sentence after a checksum pass from a ChecksumResult. A store error
 * replaces everything else. Otherwise one main sentence is chosen by whether the pass was
 * cancelled or covered every file, and optional sentences follow on unreadable files and on the
 * disc's own checksum list. Each sentence is translated in the ChecksumStatusLine context, with a
 * separate source text for a count of one.
 */
#include "ui/main/ChecksumStatusLine.h"

#include <QCoreApplication>

namespace orvandel {

namespace {

// Must match the context named in every QT_TRANSLATE_NOOP below, or the lookups find no
// translation.
constexpr const char* kContext = "ChecksumStatusLine";

// A count sentence: its own text for exactly one, since English, the
// sources' language, is shown without a catalogue; the plural text carries
// %n, so that a language with several plural forms gets each of them.
QString counted(const char* one, const char* many, std::int64_t count)
{
    // A count of 1 looks up the singular text as it is; a count of 4 looks up the plural text with
    // n = 4, which fills %n.
    if (count == 1)
        return QCoreApplication::translate(kContext, one);
    return QCoreApplication::translate(kContext, many, nullptr, static_cast<int>(count));
}

} // namespace

QString checksumStatusLine(const ChecksumResult& result)
{
    // A store error is the whole message, and no counts are shown with it.
    if (!result.error.isEmpty())
        return QCoreApplication::translate("ChecksumStatusLine", "The checksums could not be stored: %1")
            .arg(result.error);
    QString line;
    // Tested first, so a cancelled pass is reported as stopped whatever allSummed holds.
    if (result.cancelled) {
        line = counted(
            QT_TRANSLATE_NOOP(
                "ChecksumStatusLine",
                "Checksums stopped: 1 file was read; the disk is marked as not fully checksummed."),
            QT_TRANSLATE_N_NOOP(
                "ChecksumStatusLine",
                "Checksums stopped: %n files were read; the disk is marked as not fully checksummed."),
            result.filesSummed);
    } else if (result.allSummed && result.filesKept > 0) {
        // allSummed with filesKept above zero means earlier checksums were kept. With 2 files
        // summed now and 5 kept, the line reads "Checksums of 2 more files stored; every file has
        // one now."
        line = counted(QT_TRANSLATE_NOOP("ChecksumStatusLine",
                                         "Checksums of 1 more file stored; every file has one now."),
                       QT_TRANSLATE_N_NOOP("ChecksumStatusLine",
                                           "Checksums of %n more files stored; every file has one now."),
                       result.filesSummed);
    } else if (result.allSummed) {
        line = counted(QT_TRANSLATE_NOOP("ChecksumStatusLine", "Checksums of 1 file stored."),
                       QT_TRANSLATE_N_NOOP("ChecksumStatusLine", "Checksums of %n files stored."),
                       result.filesSummed);
    } else {
        // Neither cancelled nor complete: the files read are stored, and the disk stays partly
        // checksummed.
        line =
            counted(QT_TRANSLATE_NOOP("ChecksumStatusLine",
                                      "Checksums of 1 file stored; the disk is not fully checksummed."),
                    QT_TRANSLATE_N_NOOP("ChecksumStatusLine",
                                        "Checksums of %n files stored; the disk is not fully checksummed."),
                    result.filesSummed);
    }
    // Only the first unreadable file is named, with the byte offset where reading failed, while
    // the count covers all of them; each piece is appended after a space.
    if (!result.unreadable.empty()) {
        line +=
            QLatin1Char(' ') +
            counted(QT_TRANSLATE_NOOP("ChecksumStatusLine", "1 file could not be read (%1 at byte %2)."),
                    QT_TRANSLATE_N_NOOP("ChecksumStatusLine", "%n files could not be read (%1 at byte %2)."),
                    static_cast<std::int64_t>(result.unreadable.size()))
                .arg(result.unreadable.front().fullPath)
                .arg(result.unreadable.front().offset);
    }
    // Problems found through the disc's list take precedence; the match count is added only when
    // there were none and at least one listed file was checked.
    if (!result.listProblems.empty()) {
        line += QLatin1Char(' ') +
                counted(QT_TRANSLATE_NOOP("ChecksumStatusLine",
                                          "The disc's own checksum list finds 1 bad (%1 %2)."),
                        QT_TRANSLATE_N_NOOP("ChecksumStatusLine",
                                            "The disc's own checksum list finds %n bad (%1 %2)."),
                        static_cast<std::int64_t>(result.listProblems.size()))
                    .arg(result.listProblems.front().fullPath, result.listProblems.front().problem);
    } else if (result.listedFilesChecked > 0) {
        line +=
            QLatin1Char(' ') +
            counted(QT_TRANSLATE_NOOP("ChecksumStatusLine", "1 file matches the disc's own checksum list."),
                    QT_TRANSLATE_N_NOOP("ChecksumStatusLine", "%n files match the disc's own checksum list."),
                    result.listedFilesChecked);
    }
    return line;
}

} // namespace orvandel

#pragma once

#include "core/catalogue/OutputPath.h"

#include <QFile>
#include <QString>

namespace orvandel {

// A file written at a path as its OutputPlan says (OutputPath.h): into a
// temporary file beside the target, renamed over it by commit(); or, for a
// character device or named pipe when streams are taken, into it directly
// (opening a pipe waits for its reader). Error texts name the system's
// reason ("No space left on device"), never the path.
class OutputFile {
public:
    OutputFile(const QString& path, OutputStreams streams);
    // Cancels a file not committed: its temporary file is removed.
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const OutputPlan& plan() const { return m_plan; }

    // False (with errorString()) when the plan refuses the path or the
    // temporary file or the stream cannot be opened.
    bool open();
    // Where to write between open() and commit(). Unbuffered: a failed
    // write fails at once, with its reason.
    QIODevice& device() { return m_file; }
    // The temporary file's name between open() and commit(), for a writer
    // that opens the file by its name (Qt's PDF printer); empty for a stream.
    const QString& temporaryPath() const { return m_temporary; }
    // Puts what was written in place: flushed to the disk and renamed over
    // the target, unless what is there changed meanwhile into something not
    // to replace. False (with errorString()) when anything failed; the
    // target then keeps its old content and no temporary file is left.
    bool commit();
    // Drops what was written; the target keeps its old content.
    void cancel();
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& error);
    bool fail(int error);

    QString m_path;
    OutputPlan m_plan;
    QString m_temporary; // empty for a stream, and once renamed or removed
    QFile m_file;
    QString m_error;
};

} // namespace orvandel

#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace orvandel {

// One line of the kernel's mount table (/proc/self/mountinfo). Paths are
// decoded: the table writes space, tab, newline and backslash as octal
// escapes (\040, \011, \012, \134).
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    QString fsRoot;     // the directory of the file system mounted here ("/" for the whole volume)
    QString mountPoint; // as the system names it
    QString fsType;
    QString source;
};

// The entries of a mountinfo text, in its order; lines that do not have the
// table's shape are skipped.
std::vector<MountEntry> parseMountInfo(QByteArrayView text);

// A mount table field with its octal escapes turned back into bytes, read
// as a file name.
QString decodeMountField(QByteArrayView field);

} // namespace orvandel

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvandel {

// What one run of orvandel-cli was asked to do.
struct CliArguments {
    QString command;         // add, rescan, verify, list, search, tree, label, remove, clear, compact, export, merge, overview or duplicates
    QStringList operands;    // the command's own arguments, checked for number, as text
    QList<QByteArray> nativeOperands; // the same as the system passed them: a path is used byte for byte
    QByteArray archive;      // --archive PATH as passed; empty means the catalogue the GUI uses
    bool json = false;       // --json
    std::optional<std::int32_t> serial; // --serial N (add, for a folder)
    QString label;           // --label TEXT (add): the custom label
    bool checksums = false;  // --checksums (add, rescan): read every file's content for its checksum
    // --archives / --no-archives (add, rescan): list archives' members or not;
    // unset: add lists them, rescan does as the disk was read before.
    std::optional<bool> archives;
    // --details / --no-details (add, rescan): read media files' details or
    // not; unset as for archives.
    std::optional<bool> details;
    bool force = false;      // --force (rescan, verify): take PATH as the disk though nothing can tell
    std::int64_t minSize = 1; // --min-size N (duplicates): bytes, or with a unit as in size:
    bool help = false;       // --help: print usage and stop
    bool exportAll = false;  // --all (export): every disk
    std::optional<QString> exportSearch; // --search QUERY (export): the entries Find lists
    QString format;          // --format csv|json|html (export)
    QByteArray outputPath;   // -o FILE (export) as passed; empty means standard output
    bool byteOrderMark = false; // --bom (export, CSV): start with the UTF-8 byte order mark
    QString error;           // set when the arguments cannot be used
};

// Parses the arguments after the program name, as the system passed them.
// Options may stand anywhere, but each only with the commands that use it
// (--json, --archive and --help with every one): any other is a usage error; --serial takes a signed 32-bit serial or its
// unsigned reading (4294967295 is -1); 0 is refused, as it means "no volume".
// Texts (a search term, a label) are read as UTF-8; paths keep their bytes.
CliArguments parseCliArguments(const QList<QByteArray>& arguments);

// The usage text printed for --help and after a usage error.
QString cliUsage();

} // namespace orvandel

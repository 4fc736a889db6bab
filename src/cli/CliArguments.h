#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvandel {

// What one run of orvandel-cli was asked to do.
struct CliArguments {
    QString command;         // add, list, search, tree, label, remove, clear or compact
    QStringList operands;    // the command's own arguments, checked for number
    QString archive;         // --archive PATH; empty means the catalogue the GUI uses
    bool json = false;       // --json
    std::optional<std::int32_t> serial; // --serial N (add, for a folder)
    QString label;           // --label TEXT (add): the custom label
    bool help = false;       // --help: print usage and stop
    QString error;           // set when the arguments cannot be used
};

// Parses the arguments after the program name. Options may stand anywhere;
// --serial takes a signed 32-bit serial or its unsigned reading
// (4294967295 is -1); 0 is refused, as it means "no volume".
CliArguments parseCliArguments(const QStringList& arguments);

// The usage text printed for --help and after a usage error.
QString cliUsage();

} // namespace orvandel

/*
 * Turns the raw argument bytes into a CliArguments in one pass. Options are consumed as they are
 * met, and the first positional argument becomes the command; the rest become operands, kept both
 * as raw bytes and as UTF-8 text. After the pass, the operand count is checked against the
 * command's entry in operandCounts, with exceptions for export, overview, rescan and verify.
 * Options that belong only to other commands are then refused through the option groups. The first
 * error found is left in parsed.error and ends all further checking; --help skips the command
 * checks entirely.
 */
#include "CliArguments.h"

#include "core/catalogue/StartupPaths.h"
#include "core/search/SearchQuery.h"
#include "core/tasks/GivenSerial.h"

#include <map>
#include <vector>

namespace orvandel {

namespace {

// How many operands each command takes.
const std::map<QString, int>& operandCounts()
{
    // A command missing from this map is refused as unknown. The count is the exact number of
    // operands, except that export with --all or --search, and overview, may take zero, and rescan
    // and verify also accept a second operand.
    static const std::map<QString, int> counts{
        {QStringLiteral("add"), 1},    {QStringLiteral("list"), 0},  {QStringLiteral("search"), 1},
        {QStringLiteral("duplicates"), 0},
        {QStringLiteral("tree"), 1},   {QStringLiteral("label"), 2}, {QStringLiteral("remove"), 1},
        {QStringLiteral("clear"), 0},  {QStringLiteral("compact"), 0}, {QStringLiteral("export"), 1},
        {QStringLiteral("merge"), 1},  {QStringLiteral("overview"), 1}, {QStringLiteral("rescan"), 1},
        {QStringLiteral("verify"), 1},
    };
    return counts;
}

// Options that only some commands take, in groups that share a refusal.
struct OptionGroup {
    // The options of one group, each refused with the same message when given to a command outside
    // the group.
    QStringList options;
    // The only commands that may take the group's options.
    QStringList commands;
};

// An option named in no group, such as --json or --archive, is accepted by every command.
const std::vector<OptionGroup>& commandOptions()
{
    static const std::vector<OptionGroup> groups{
        {{QStringLiteral("--serial"), QStringLiteral("--label")}, {QStringLiteral("add")}},
        {{QStringLiteral("--checksums")}, {QStringLiteral("add"), QStringLiteral("rescan")}},
        {{QStringLiteral("--archives"), QStringLiteral("--no-archives"), QStringLiteral("--details"),
          QStringLiteral("--no-details")},
         {QStringLiteral("add"), QStringLiteral("rescan")}},
        {{QStringLiteral("--force")}, {QStringLiteral("rescan"), QStringLiteral("verify")}},
        {{QStringLiteral("--min-size")}, {QStringLiteral("duplicates")}},
        {{QStringLiteral("--all"), QStringLiteral("--search"), QStringLiteral("--format"), QStringLiteral("--bom"),
          QStringLiteral("-o")},
         {QStringLiteral("export")}},
    };
    return groups;
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList& words)
{
    // An empty list gives an empty string, because value(0) is out of range; one word is returned
    // alone.
    if (words.size() < 2)
        return words.value(0);
    // For {"add", "rescan", "verify"}, mid(0, 2) joins to "add, rescan", then " and verify" is
    // appended.
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + words.last();
}

// The refusal of the first option given that command does not take; empty when it takes them all.
QString misplacedOptions(const QString& command, const QStringList& given)
{
    // Groups are tried in their listed order, and the first group that excludes the command
    // decides the message. For example, "list --force" gives "--force belongs to rescan and
    // verify".
    for (const OptionGroup& group : commandOptions()) {
        if (group.commands.contains(command))
            continue;
        for (const QString& option : given) {
            if (group.options.contains(option)) {
                return QStringLiteral("%1 %2 to %3")
                    .arg(listed(group.options),
                         group.options.size() == 1 ? QStringLiteral("belongs") : QStringLiteral("belong"),
                         listed(group.commands));
            }
        }
    }
    return QString();
}

} // namespace

CliArguments parseCliArguments(const QList<QByteArray>& arguments)
{
    CliArguments parsed;
    // Set by "--": every later argument, even one starting with "-" or "-o", is taken as
    // positional.
    bool onlyOperands = false;
    QList<QByteArray> positional;
    // This collects every dash argument before "--" except "-" itself, including global options
    // and single-dash operands; only those named in a group can cause a refusal.
    QStringList given; // the options that only some commands take
    // --archives and --no-archives (and the same for details) say yes or no once.
    const auto choose = [&](std::optional<bool>& choice, bool yes, const char* option, const char* opposite) {
        if (choice && *choice != yes)
            parsed.error = QStringLiteral("%1 and %2 cannot both be given").arg(QLatin1String(opposite),
                                                                             QLatin1String(option));
        choice = yes;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = QString::fromUtf8(arguments[i]);
        // Takes the next argument as the value by advancing i, so the value is never parsed as an
        // option itself. For example, "--label --json" labels the disk "--json". At the end of the
        // list, it sets the error instead.
        const auto nativeValue = [&](const char* option) -> std::optional<QByteArray> {
            if (i + 1 >= arguments.size()) {
                parsed.error = QStringLiteral("%1 needs a value").arg(QLatin1String(option));
                return std::nullopt;
            }
            return arguments[++i];
        };
        const auto value = [&](const char* option) -> std::optional<QString> {
            const auto bytes = nativeValue(option);
            return bytes ? std::optional<QString>(QString::fromUtf8(*bytes)) : std::nullopt;
        };
        // A lone "-" is treated as an operand, not an option.
        if (!onlyOperands && argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-"))
            given << argument;
        // "-o" must be tested before the positional branch: it lacks "--", so it would otherwise
        // become an operand. Any other single-dash argument, such as "-v", does become an operand.
        if (!onlyOperands && argument == QLatin1String("-o")) {
            if (const auto path = nativeValue("-o"))
                parsed.outputPath = *path;
        } else if (onlyOperands || !argument.startsWith(QLatin1String("--")) || argument == QLatin1String("-")) {
            // The raw bytes are kept, so an operand that is not UTF-8 can still name a path
            // exactly.
            positional << arguments[i];
        } else if (argument == QLatin1String("--")) {
            onlyOperands = true;
        } else if (argument == QLatin1String("--json")) {
            parsed.json = true;
        } else if (argument == QLatin1String("--help")) {
            parsed.help = true;
        } else if (argument == QLatin1String("--archive")) {
            if (const auto path = nativeValue("--archive"))
                parsed.archive = *path;
        } else if (argument == QLatin1String("--label")) {
            if (const auto text = value("--label"))
                parsed.label = *text;
        } else if (argument == QLatin1String("--min-size")) {
            if (const auto text = value("--min-size")) {
                if (const auto bytes = readSizeAmount(*text))
                    parsed.minSize = *bytes;
                else
                    parsed.error = QStringLiteral("--min-size needs a size such as 1000000 or 700mb, not \"%1\"")
                                       .arg(*text);
            }
        } else if (argument == QLatin1String("--checksums")) {
            parsed.checksums = true;
        } else if (argument == QLatin1String("--archives")) {
            choose(parsed.archives, true, "--archives", "--no-archives");
        } else if (argument == QLatin1String("--no-archives")) {
            choose(parsed.archives, false, "--no-archives", "--archives");
        } else if (argument == QLatin1String("--details")) {
            choose(parsed.details, true, "--details", "--no-details");
        } else if (argument == QLatin1String("--no-details")) {
            choose(parsed.details, false, "--no-details", "--details");
        } else if (argument == QLatin1String("--force")) {
            parsed.force = true;
        } else if (argument == QLatin1String("--all")) {
            parsed.exportAll = true;
        } else if (argument == QLatin1String("--bom")) {
            parsed.byteOrderMark = true;
        } else if (argument == QLatin1String("--search")) {
            if (const auto text = value("--search"))
                parsed.exportSearch = *text;
        } else if (argument == QLatin1String("--format")) {
            if (const auto text = value("--format"))
                parsed.format = *text;
        } else if (argument == QLatin1String("--serial")) {
            if (const auto text = value("--serial")) {
                // An empty serial from parseGivenSerial means the text was refused. The message
                // asks for a non-zero 32-bit number.
                parsed.serial = parseGivenSerial(*text).serial;
                if (!parsed.serial)
                    parsed.error = QStringLiteral("--serial needs a volume serial: a non-zero 32-bit number, not \"%1\"")
                                       .arg(*text);
            }
        } else {
            // The option is shown through shownNativeText, since its bytes may not be UTF-8.
            parsed.error = QStringLiteral("unknown option %1").arg(shownNativeText(arguments[i]));
        }
        // The first error ends the pass, so arguments after it are never examined.
        if (!parsed.error.isEmpty())
            return parsed;
    }
    // Help needs no command, so "--help" on its own, or with anything that parsed, returns here
    // without any command or operand checks.
    if (parsed.help)
        return parsed;
    if (positional.isEmpty()) {
        parsed.error = QStringLiteral("no command given");
        return parsed;
    }
    const QByteArray command = positional.takeFirst();
    // The command is matched as UTF-8 text. A command that is not UTF-8 can only fail the lookup,
    // and it is reported through shownNativeText below.
    parsed.command = QString::fromUtf8(command);
    parsed.nativeOperands = positional;
    // The text operands sit beside nativeOperands and are in the same order.
    for (const QByteArray& operand : positional)
        parsed.operands << QString::fromUtf8(operand);
    // For "export --all", wanted is 0. For "export 5" it is 1. For an unknown command it is 0,
    // though the unknown-command error below comes first.
    const auto counts = operandCounts().find(parsed.command);
    const bool exporting = parsed.command == QLatin1String("export");
    // export names its disk as an operand, or takes --all or --search instead.
    int wanted = counts == operandCounts().end()
                     ? 0
                     : (exporting && (parsed.exportAll || parsed.exportSearch) ? 0 : counts->second);
    // overview names a disk, or without one covers the whole catalogue.
    if (parsed.command == QLatin1String("overview") && parsed.operands.isEmpty())
        wanted = 0;
    // The checks are ordered so that only one message is given. Rescan and verify with one or two
    // operands skip the exact count, which would demand one. With zero or three operands they fall
    // through to the count check and read "rescan takes 1 argument".
    if (counts == operandCounts().end()) {
        parsed.error = QStringLiteral("unknown command %1").arg(shownNativeText(command));
    } else if (exporting && parsed.exportAll && parsed.exportSearch) {
        parsed.error = QStringLiteral("export takes a CDID, --all or --search, only one of them");
    } else if ((parsed.command == QLatin1String("rescan") || parsed.command == QLatin1String("verify")) &&
               (parsed.operands.size() == 1 || parsed.operands.size() == 2)) {
        // CDID, and where to read the disk from when it is not found by itself.
        parsed.error = misplacedOptions(parsed.command, given);
    } else if (parsed.operands.size() != wanted) {
        // Export gets its own message, because its one operand may be replaced by --all or
        // --search.
        parsed.error = exporting ? QStringLiteral("export takes a CDID, --all or --search QUERY")
                                 : QStringLiteral("%1 takes %2 %3").arg(parsed.command).arg(wanted).arg(
                                       wanted == 1 ? QStringLiteral("argument") : QStringLiteral("arguments"));
    } else if (exporting && parsed.format.isEmpty()) {
        // Only the presence of --format is checked here; its value is passed on as given.
        parsed.error = QStringLiteral("export needs --format csv, json or html");
    } else {
        // Misplaced options are checked last, so a wrong operand count is reported in preference
        // to them.
        parsed.error = misplacedOptions(parsed.command, given);
    }
    return parsed;
}

// The text states exit codes 0, 1 and 2; callers are expected to return the matching CliExit
// values.
QString cliUsage()
{
    return QStringLiteral(
        "Usage: orvandel-cli [--archive PATH] [--json] COMMAND [ARGUMENTS]\n"
        "\n"
        "Commands:\n"
        "  add PATH [--label TEXT] [--serial N] [--checksums] [--no-archives] [--no-details]\n"
        "                   catalogue a mounted disk (PATH is its root), a disk image\n"
        "                   file, or any other folder (its serial comes from its file\n"
        "                   system; --serial N gives it one of your choice); --checksums\n"
        "                   also reads every file for a content checksum (and checks\n"
        "                   the disc's own MD5SUMS or SHA256SUMS lists); the\n"
        "                   members of zip, 7z and iso files and the tags of music,\n"
        "                   photo and video files are read too, unless turned off\n"
        "  rescan CDID [PATH] [--archives|--no-archives] [--details|--no-details]\n"
        "         [--checksums] [--force]\n"
        "                   read a disk again and replace its entries, listing what was\n"
        "                   added, removed and changed; PATH is its folder, mount point or\n"
        "                   image when it is not found where it was read from before\n"
        "                   (--force takes a folder whose file system cannot tell which\n"
        "                   disk it is); archives, details and checksums are read as\n"
        "                   the disk was read before, unless the options say otherwise\n"
        "  verify CDID [PATH] [--force]\n"
        "                   read a disk's files again and compare them with their\n"
        "                   checksums: intact, changed, missing, new, unreadable (with\n"
        "                   the byte offset); the result is kept as the disk's last\n"
        "                   verification\n"
        "  list             the catalogued disks: CDID, serial, label, custom label, entries\n"
        "                   (then \"incomplete\", the checksums and the last verification\n"
        "                   when there are any)\n"
        "  search TERM      every entry whose name contains TERM: disk, path, size, date;\n"
        "                   a TERM holding * ? or : is a query (see the README):\n"
        "                   *.mp3 IMG????.JPG words -excluded ext:mp3;flac size:>700mb\n"
        "                   date:2014-06..2014-08 type:file disk:LABEL path:music\n"
        "  duplicates [--min-size N]\n"
        "                   files sharing name and size (N bytes or more, default 1;\n"
        "                   N may end in kb, mb, gb), largest wasted size first; groups\n"
        "                   whose files all have checksums say whether the content is\n"
        "                   the same\n"
        "  tree CDID        a disk's entries in the order of the disk tree\n"
        "  label CDID TEXT  set a disk's custom label\n"
        "  remove CDID      remove a disk and its entries\n"
        "  clear            remove every disk\n"
        "  compact          compact the catalogue, keeping the old file as a .bak backup\n"
        "  export (CDID | --all | --search QUERY) --format csv|json|html [--bom] [-o FILE]\n"
        "                   write a disk, every disk or a search's entries as CSV, JSON\n"
        "                   or one HTML page, to FILE or standard output; --bom starts\n"
        "                   a CSV with the UTF-8 byte order mark\n"
        "  merge FILE       copy in every disk of another catalogue file whose serial\n"
        "                   is not here yet (FILE is only read)\n"
        "  overview [CDID]  a disk's totals (or the whole catalogue's): files, folders,\n"
        "                   bytes as the volumes hold them, files inside archives,\n"
        "                   newest and oldest dates, sizes by kind, largest files\n"
        "\n"
        "Options:\n"
        "  --archive PATH   the catalogue to use (default: the one the program uses)\n"
        "  --json           write JSON instead of text\n"
        "  --help           show this text\n"
        "\n"
        "Exit codes: 0 done, 1 refused or not found, 2 bad usage or unreadable input.\n");
}

} // namespace orvandel

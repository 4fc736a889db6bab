#pragma once

// Facts of the catalogue's layout that code without Qt (the command line's
// search front) checks as well: they must never differ between the two.

namespace orvandel {

// Version of the catalogue layout this program writes. Stored both in DBinfo
// (row "SchemaVersion") and in SQLite's user_version so a newer file is refused
// instead of being misread. Version 2 added CDs.Complete, version 3 the table
// DiskOrigins, version 4 Files.Parent, with FilesByDisk made on (CDID,
// Parent) instead of CDID alone.
inline constexpr int kSchemaVersion = 4;

// The objects made from the rows of Files alone (sqlite_master's type and
// name): a catalogue lacking one is repaired at open before it is searched.
struct DerivedObject {
    const char* type;
    const char* name;
};
inline constexpr DerivedObject kDerivedObjects[] = {
    {"index", "FilesByDisk"},
    {"index", "FilesBySize"},
    {"table", "FileNames"},
    {"trigger", "FileNamesDelete"},
    {"trigger", "FileNamesUpdate"},
};

// Statements that compile only when the four main tables carry every column
// the program reads and writes.
inline constexpr const char* kMainTableColumns[] = {
    "SELECT CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs LIMIT 0",
    "SELECT ID, CDID, Name, Date, FullPath, Type, Size, Parent FROM Files LIMIT 0",
    "SELECT Name, Value FROM DBinfo LIMIT 0",
    "SELECT CDID, Kind, Path, Identity FROM DiskOrigins LIMIT 0",
};

// Asks the name index itself: its own tables can be gone or broken while
// its entry in sqlite_master stands.
inline constexpr const char* kNameIndexProbe = "SELECT rowid FROM FileNames WHERE FileNames MATCH '\"abc\"' LIMIT 1";

// How long a statement waits for another program's short write lock.
inline constexpr int kBusyTimeoutMs = 2000;

} // namespace orvandel

#pragma once

#include "core/catalogue/OtherCatalogueFile.h"

#include <QString>
#include <sqlite3.h>

#include <vector>

namespace orvandel {

// The columns a merge copies from a row of the other file, with how this
// catalogue declares each. Checks a row's values as the walk and add make
// sure of what they store: the storage class its column is declared with
// (no text in a number, no blob anywhere), lengths a catalogue holds, a
// serial a volume can have (a signed 32-bit number, never 0), Complete and
// Type among the values they take, no negative size and no size for a
// folder, and a FullPath made of non-empty parts ending in the entry's Name.
class ForeignRowCheck {
public:
    // copied names the row's columns from firstColumn on; ours is the table here.
    ForeignRowCheck(const QStringList& copied, const std::vector<ColumnShape>& ours, int firstColumn);

    // Why the current row of row cannot be stored here; empty when it can.
    QString fault(sqlite3_stmt* row) const;

private:
    struct Column {
        int index = 0;
        ColumnShape shape;
        int longestText = 0;
    };
    std::vector<Column> m_columns;
    int m_name = -1;
    int m_fullPath = -1;
    int m_type = -1;
    int m_size = -1;
};

} // namespace orvandel

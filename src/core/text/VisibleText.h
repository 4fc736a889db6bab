#pragma once

#include <QString>

namespace orvandel {

// Text as it may safely reach a terminal: every character a terminal would
// act on instead of showing (C0 controls, tab and line feed included, DEL, the
// C1 controls, the bidirectional overrides, embeddings and isolates that
// reorder what follows, and the line and paragraph separators) is written as
// its UTF-8 bytes, each as "/" and two upper-case hex digits (ESC is "/1B", a
// line feed "/0A", U+202E "/E2/80/AE"). "/" is the form the catalogue already
// gives a byte a name cannot hold; a backslash form would be read as part of
// a path ("\new" is the folder "new"). Everything else is kept as it is.
QString visibleText(const QString& text);

} // namespace orvandel

#pragma once

#include <QString>

namespace orvandel {

// The access key a caption gives, in lower case, or empty for none. The key is the character after the
// first "&" that is not doubled; "&&" stands for a literal "&". Only the first single "&" after one leading
// "&&" is looked for: "&Find" gives "f", "A&&B&C" gives "c", "&&&X" gives "x", while "Find", "A&&B", "A&",
// "&" and "A&&B&&C" give none.
QString accessKeyOf(const QString& caption);

} // namespace orvandel

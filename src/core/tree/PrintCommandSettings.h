#pragma once

#include <QtGlobal>

namespace orvandel {

class CPrintTvw;

// The settings both print commands give the tree printer: 8-point bold
// lines, the 14-point bold title "Analysis of ", no second title, no
// footer, the whole tree; connectorStyle 1 for Tree View, 3 for List View.
void applyPrintCommandSettings(CPrintTvw& job, qint32 connectorStyle);

} // namespace orvandel

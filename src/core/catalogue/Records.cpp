/*
 * Maps OriginKind to the text stored in DiskOrigins.Kind and back. originKindOf compares the text
 * with originKindText of each known kind, so the two mappings cannot drift apart. Unknown is
 * written as empty text and comes back for any unmatched text.
 */
#include "core/catalogue/Records.h"

namespace orvandel {

QString originKindText(OriginKind kind)
{
    switch (kind) {
    case OriginKind::Volume:
        return QStringLiteral("volume");
    case OriginKind::Folder:
        return QStringLiteral("folder");
    case OriginKind::Image:
        return QStringLiteral("image");
    case OriginKind::Unknown:
        break;
    }
    return QString();
}

OriginKind originKindOf(const QString& text)
{
    for (const OriginKind kind : {OriginKind::Volume, OriginKind::Folder, OriginKind::Image}) {
        if (text == originKindText(kind))
            return kind;
    }
    return OriginKind::Unknown;
}

} // namespace orvandel

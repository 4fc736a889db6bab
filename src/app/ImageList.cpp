/*
 * Maps the image numbers used by tree nodes and result items to icons from the current style, and
 * picks the closed and open image pair for an entry.
 */
#include "app/ImageList.h"

#include <QApplication>
#include <QStyle>

namespace orvandel {

QIcon imageListIcon(int index)
{
    QStyle* style = QApplication::style();
    switch (index) {
    case kImageDisk:
        return style->standardIcon(QStyle::SP_DriveCDIcon);
    case kImageOpenDirectory:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    case kImageDirectory:
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    case kImageFile:
        return style->standardIcon(QStyle::SP_FileIcon);
    case kImageArchive:
        // Archives use the desktop theme's package icon when there is one, and otherwise the
        // style's link folder icons.
        return QIcon::fromTheme(QStringLiteral("package-x-generic"), style->standardIcon(QStyle::SP_DirLinkIcon));
    case kImageOpenArchive:
        return QIcon::fromTheme(QStringLiteral("package-x-generic"), style->standardIcon(QStyle::SP_DirLinkOpenIcon));
    default:
        return {};
    }
}

EntryImages entryImages(bool isFile, bool hasChildren)
{
    if (!isFile)
        return {kImageDirectory, kImageOpenDirectory};
    // A file with children is shown as an archive.
    if (hasChildren)
        return {kImageArchive, kImageOpenArchive};
    // A plain file has no open image; 0 maps to a null icon.
    return {kImageFile, 0};
}

} // namespace orvandel

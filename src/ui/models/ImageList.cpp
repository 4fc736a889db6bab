#include "ui/models/ImageList.h"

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
    // The style's open folder-link image is empty on some desktops, so an
    // open archive keeps its closed image.
    case kImageArchive:
    case kImageOpenArchive:
        return QIcon::fromTheme(QStringLiteral("package-x-generic"), style->standardIcon(QStyle::SP_DirLinkIcon));
    default:
        return {};
    }
}

EntryImages entryImages(bool isFile, bool hasChildren)
{
    if (!isFile)
        return {kImageDirectory, kImageOpenDirectory};
    if (hasChildren)
        return {kImageArchive, kImageOpenArchive};
    return {kImageFile, 0};
}

} // namespace orvandel

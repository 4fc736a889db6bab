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
    default:
        return {};
    }
}

} // namespace orvandel

// File > Add Disk Image...: a disk image added without mounting it.

#include "app/frmMain.h"

namespace orvandel {

void frmMain::mnuAddDiskImage_Click()
{
}

void frmMain::addDiskImage(const QString&)
{
}

} // namespace orvandel

// File > Add Disk Image...: a disk image added without mounting it.

#include "ui/kit/Prompter.h"
#include "core/drives/PathKind.h"
#include "core/images/ImageFile.h"
#include "ui/main/frmMain.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>

#include <thread>

namespace orvandel {

void frmMain::chooseDiskImage()
{
    if (isBusy())
        return;
    const QString path = m_prompter->askOpenFile(
        this, tr("Add Disk Image"),
        tr("Disk images (*.iso *.img *.udf *.bin *.ISO *.IMG *.UDF *.BIN);;All files (*)"));
    if (path.isEmpty())
        return;
    addDiskImage(path);
}

void frmMain::addDiskImage(const QString& imagePath)
{
    if (isBusy())
        return;
    const BusyScope busy(m_busyState);
    const QString statusBefore = m_statusLine->text();
    m_statusLine->setText(tr("Reading Disk..."));

    // Opening reads the image's root directory, which can take a while on a
    // large one: it runs on a thread of its own while the window goes on
    // painting and answering, disabled as during the walk.
    DiskImageOpening opening;
    QEventLoop waiting;
    std::thread opener([&opening, &waiting, imagePath] {
        opening = openRegularDiskImage(imagePath);
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    waiting.exec();
    opener.join();

    if (!opening.image) {
        m_statusLine->setText(statusBefore);
        m_prompter->inform(this, opening.error, Prompter::Icon::Exclamation);
        return;
    }
    if (!addDisk(opening.image->identity.serial, false, opening.image->identity.label, opening.image->source,
                 DiskOrigin{OriginKind::Image, QFileInfo(imagePath).absoluteFilePath(), QString()}))
        m_statusLine->setText(statusBefore);
}

} // namespace orvandel

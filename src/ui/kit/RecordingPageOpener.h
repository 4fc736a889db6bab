#pragma once

#include "ui/kit/PageOpener.h"

#include <QStringList>

namespace orvandel {

// A page opener that opens nothing and keeps the paths it was asked for, in
// order. Tests hand it to the help commands (or to the main window) in place
// of the desktop's browser.
class RecordingPageOpener : public PageOpener {
public:
    bool openPage(const QString& path) override
    {
        opened.append(path);
        return true;
    }

    QStringList opened;
};

} // namespace orvandel

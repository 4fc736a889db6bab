#pragma once

#include <QString>

namespace orvandel {

// Shows a local HTML page to the user. The help commands open their pages
// through this interface so that tests can record what would be opened
// instead of starting a browser.
class PageOpener {
public:
    virtual ~PageOpener() = default;
    // Asks for the page at path (a full local file path) to be shown and
    // returns at once, without waiting for the viewer. True when the request
    // was handed on; a missing file is the viewer's concern, not a failure here.
    virtual bool openPage(const QString& path) = 0;
};

// Opens pages in the desktop's default web browser, the way the desktop opens
// any local file URL (xdg-open on Linux desktops, the shell's file
// association on Windows). The path travels as one percent-encoded URL, so
// no shell or command line ever sees it.
class DesktopPageOpener : public PageOpener {
public:
    bool openPage(const QString& path) override;
};

} // namespace orvandel

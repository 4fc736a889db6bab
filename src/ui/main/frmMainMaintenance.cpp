// File menu maintenance: Clear Archive, Reset Archive and Compress DB.

#include "ui/kit/Prompter.h"
#include "core/catalogue/Maintenance.h"
#include "core/catalogue/StartupPaths.h"
#include "ui/main/frmMain.h"

#include <QCoreApplication>
#include <QProcess>

namespace orvandel {

namespace {

// Starts the same executable again as a detached process, with arguments that restartArguments
// derives from this run's own.
void restartMinimised()
{
    const QStringList arguments = restartArguments(QCoreApplication::arguments());
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

} // namespace

void frmMain::clearCatalogue()
{
    // Without a connection, or while another operation holds the window busy, the command does
    // nothing.
    if (!m_conn || isBusy())
        return;
    if (!m_prompter->askYesNo(this, tr("All data will be erased, are you sure?"), Prompter::Icon::Stop))
        return;
    // Lets pending events, such as the repaint after the dialog closes, be handled before the
    // clear runs.
    QCoreApplication::processEvents();
    // A failed clear is reported, but the disks and results are still refreshed below.
    if (!m_conn->clear())
        m_prompter->inform(this, tr("The catalogue could not be cleared: %1").arg(m_conn->lastError()),
                           Prompter::Icon::Exclamation);
    QCoreApplication::processEvents();
    refreshDisks();
    QCoreApplication::processEvents();
    refreshResultsAfterChange();
}

void frmMain::resetCatalogue()
{
    if (!m_conn || isBusy())
        return;
    if (!m_prompter->askYesNo(this,
                              tr("Entire archive will be erased and all settings return to default mode, "
                                 "are you sure?"),
                              Prompter::Icon::Stop))
        return;
    // The lambda ends the BusyScope when it returns, so the window is no longer busy by the time
    // the tree is refreshed and any message is shown.
    const MaintenanceResult result = [this] {
        const BusyScope busy(m_busyState);
        return orvandel::resetCatalogue(*m_conn, m_templatePath);
    }();
    // The tree and the results are reset whether or not the reset succeeded.
    refreshDisks();
    clearResults();
    if (!result.ok) {
        m_prompter->inform(this, result.message, Prompter::Icon::Exclamation);
        return;
    }
    m_prompter->inform(this, tr("All data has been removed, now Orvandel will be reStarted."),
                       Prompter::Icon::Information);
    // A restart hook, when one is set, takes the place of starting the program again; either way
    // this window then closes.
    if (m_restart)
        m_restart();
    else
        restartMinimised();
    close();
}

void frmMain::compactCatalogue()
{
    if (!m_conn || isBusy())
        return;
    // The window is busy only while compression runs, not while its outcome is shown.
    const MaintenanceResult result = [this] {
        const BusyScope busy(m_busyState);
        return compressCatalogue(*m_conn);
    }();
    if (result.ok)
        m_prompter->inform(this, tr("Archive compression completed successfully."),
                           Prompter::Icon::Information);
    else
        m_prompter->inform(this, result.message, Prompter::Icon::Exclamation);
}

} // namespace orvandel

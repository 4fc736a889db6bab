// The Options menu, and search as you type: a search a moment after the last
// key stroke, on a worker thread, so that typing never waits for it.

#include "core/catalogue/NameSearch.h"
#include "core/search/SearchTerm.h"
#include "ui/main/InsideOptionsMenu.h"
#include "ui/main/frmMain.h"
#include "ui/models/ResultListModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

namespace orvandel {

namespace {

const QString kSearchAsYouTypeKey = QStringLiteral("Options/SearchAsYouType");
const QString kAnyOrderKey = QStringLiteral("Options/MatchWordsInAnyOrder");
// Long enough that a word typed at speed starts one search, short enough to feel immediate.
constexpr int kTypingPauseMs = 150;

void rememberOption(QAction* action, const QString& key)
{
    action->setChecked(QSettings().value(key, false).toBool());
    QObject::connect(action, &QAction::toggled, action, [key](bool on) { QSettings().setValue(key, on); });
}

} // namespace

void frmMain::wireOptions()
{
    connect(m_findDuplicatesAction, &QAction::triggered, this, &frmMain::findDuplicates);
    rememberOption(m_searchAsYouTypeAction, kSearchAsYouTypeKey);
    rememberOption(m_anyOrderAction, kAnyOrderKey);
    addInsideOptions(m_optionsMenu);

    m_typingPause = new QTimer(this);
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(kTypingPauseMs);
    connect(m_typingPause, &QTimer::timeout, this, &frmMain::searchWhileTyping);
    connect(m_searchBox, &QLineEdit::textEdited, this, [this] {
        if (!m_searchAsYouTypeAction->isChecked())
            return;
        // A key makes whatever search is still running out of date.
        if (m_typedSearch)
            m_typedSearch->cancel();
        m_typingPause->start();
    });
}

SearchOptions frmMain::searchOptions() const
{
    SearchOptions options;
    options.wordsInAnyOrder = m_anyOrderAction->isChecked();
    return options;
}

void frmMain::searchWhileTyping()
{
    if (isBusy() || !m_conn)
        return;
    // The box is left as typed: Find's cleaning would move the cursor under
    // the user's fingers. The search itself uses the cleaned term.
    const QString term = cleanSearchTerm(m_searchBox->text());
    if (!isSearchableTerm(term))
        return;
    if (!m_typedSearch) {
        m_typedSearch = new BackgroundSearch(archivePath, this);
        connect(m_typedSearch, &BackgroundSearch::finished, this,
                [this](const std::shared_ptr<BackgroundSearch::Result>& result) { showTypedSearch(*result); });
        // The window is the finished signal's one receiver, so it may take the rows over.
    }
    m_typedSearch->start([term, options = searchOptions()](Catalogue& catalogue,
                                                           const std::function<void(const SearchHit&)>& onHit) {
        return searchText(&catalogue, term, options, onHit);
    });
}

void frmMain::showTypedSearch(BackgroundSearch::Result& result)
{
    if (isBusy())
        return;
    if (!result.refusal.isEmpty()) {
        m_statusLine->setText(result.refusal);
        return;
    }
    const auto count = static_cast<qsizetype>(result.ids.size());
    // Rows in sight are read through the window's own connection; the
    // order chosen in the list's header is applied once all are in.
    m_resultModel->startHits();
    m_resultModel->appendHits(result.ids, result.provisional);
    m_resultModel->finishHits();
    m_statusLine->setText(result.searched ? foundText(count)
                                          : QCoreApplication::translate("SearchRun", kSearchFailed));
}

} // namespace orvandel

#pragma once

#include "core/export/DiskOverview.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace orvandel {

class KindBars;
class TreemapView;

// Disk Overview... and Catalogue Overview...: the totals, the breakdown by
// kind and, for a disk, its treemap. Owns what it shows; closes by itself
// (it deletes itself on close).
class OverviewWindow : public QDialog {
    Q_OBJECT
public:
    // A disk's overview, with its treemap.
    OverviewWindow(DiskOverview overview, QWidget* parent = nullptr);
    // The whole catalogue's totals.
    OverviewWindow(const OverviewTotals& totals, QWidget* parent = nullptr);

    QLabel* totalsLabel() const { return m_totals; }
    TreemapView* treemap() const { return m_treemap; }
    KindBars* kindBars() const { return m_bars; }
    QLabel* hoverLabel() const { return m_hover; }
    QPushButton* upButton() const { return m_up; }
    QString diskCdid() const { return m_overview.disk.cdid.text(); }

Q_SIGNALS:
    // The user clicked a file of the disk in the treemap.
    void revealRequested(const QString& cdid, const QString& fullPath);

private:
    void build(const OverviewTotals& totals, bool withTreemap);
    void showFolder(int node);

    DiskOverview m_overview;
    std::shared_ptr<const OverviewTree> m_tree;
    QLabel* m_totals = nullptr;
    KindBars* m_bars = nullptr;
    TreemapView* m_treemap = nullptr;
    QLabel* m_place = nullptr;
    QLabel* m_hover = nullptr;
    QPushButton* m_up = nullptr;
};

} // namespace orvandel

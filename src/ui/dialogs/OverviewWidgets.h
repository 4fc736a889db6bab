#pragma once

#include "core/export/DiskOverview.h"

#include <QWidget>

#include <memory>

namespace orvandel {

// The breakdown by kind as horizontal bars, one per kind, each as long as
// its share of the bytes, with its size text and file count beside it.
class KindBars : public QWidget {
    Q_OBJECT
public:
    explicit KindBars(QWidget* parent = nullptr);
    void setTotals(const OverviewTotals& totals);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<KindTotal, kFileKindCount> m_kinds{};
};

// A folder's contents as a squarified treemap: each child a box whose area
// is its size, folders showing their own contents one level deeper. A click
// on a folder opens its map, a right click (or Backspace) goes back up, a
// click on a file asks for it to be revealed; hovering names the box.
class TreemapView : public QWidget {
    Q_OBJECT
public:
    explicit TreemapView(QWidget* parent = nullptr);

    // The tree must outlive the view (or the next setTree).
    void setTree(const OverviewTree* tree);
    int folder() const { return m_folder; }
    void openFolder(int node);
    void goUp();
    // The node whose box holds position (in widget coordinates), -1 when none.
    int nodeAt(QPointF position) const;
    // Where a node's box lies now; empty when it is not shown.
    QRectF boxOf(int node) const;

    QSize sizeHint() const override { return {560, 360}; }

Q_SIGNALS:
    void folderOpened(int node);
    void hovered(const QString& text);
    void fileClicked(const QString& fullPath);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Box {
        int node = 0;
        QRectF rect;
        int depth = 0; // 0: a child of the open folder; 1: one of its children
    };
    void layOut();

    const OverviewTree* m_tree = nullptr;
    int m_folder = 0;
    int m_hovered = -1;
    std::vector<Box> m_boxes; // drawing order: outer boxes before the boxes inside them
};

} // namespace orvandel

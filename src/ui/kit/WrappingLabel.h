#pragma once

#include <QLabel>
#include <QScrollArea>

class QTextLayout;

namespace orvandel {

// A label for plain text that breaks a line wherever it must: at a word
// boundary when one fits, otherwise inside the word. A long path has no
// spaces to break at, and a word-wrapping label would cut it at its edge.
// It reports the height its text needs for a width, so a scroll area
// around it can scroll to the last line.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in lines at most width pixels wide; returns the
    // height of the block.
    qreal layOut(QTextLayout& layout, qreal width) const;
};

// A scroll area for one label, as wide as the area and as tall as the
// label's text needs: a label's new text asks its parent, the viewport, for
// a new layout, which is where the label's size is settled.
class LabelScrollArea : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void fitWidget();
};

} // namespace orvandel

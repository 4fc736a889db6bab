#pragma once

#include <QLabel>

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

} // namespace orvandel

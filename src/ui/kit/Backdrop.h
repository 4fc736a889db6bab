#pragma once

#include <QPixmap>
#include <QWidget>

namespace orvandel {

// The main window's client area: white, under the program's own background
// picture, drawn once and kept.
class Backdrop : public QWidget {
    Q_OBJECT
public:
    // The area asks its window for designSize; it can be made larger or
    // smaller.
    explicit Backdrop(QSize designSize, QWidget* parent = nullptr);

    QSize sizeHint() const override { return m_designSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize m_designSize;
    QPixmap m_picture;
};

} // namespace orvandel

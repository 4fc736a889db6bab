#pragma once

#include <QPixmap>
#include <QWidget>

namespace orvandel {

// The main window's client area: white, under the program's own background
// picture, drawn once and kept.
class Backdrop : public QWidget {
    Q_OBJECT
public:
    explicit Backdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace orvandel

#pragma once

#include <QLabel>

class QTextLayout;

namespace orvandel {

// The main window's status line: one message at a time, in plain text.
// A message shows in the line's own font when it fits on one line; a longer
// one in a smaller font, then on two lines where the line's height holds
// them, and only what still does not fit is cut with an ellipsis. The tool
// tip and a screen reader's description always carry the whole message.
//
// Messages are set through this class: QLabel's own setText() and clear()
// would leave the tool tip and the description with the message before.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    // emptyTip is the tool tip while no message is shown.
    StatusLine(const QString& emptyTip, QWidget* parent = nullptr);

    void setText(const QString& message);
    void clear() { setText(QString()); }

    // The message as it is drawn at the line's present size: its lines
    // joined by '\n', an ellipsis where it was cut.
    QString shownText() const;
    // The font the message is drawn in at the line's present size.
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fit {
        QFont font;
        QStringList lines;
    };
    // How the message is drawn at the present size.
    Fit fit() const;
    QString m_emptyTip;
};

} // namespace orvandel

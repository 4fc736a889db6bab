#include "ui/dialogs/frmAbout.h"

#include "core/text/PagePaths.h"
#include "ui/kit/DiscPicture.h"
#include "ui/kit/PageOpener.h"
#include "ui/kit/Twips.h"
#include "ui/kit/UiFont.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>

#include <algorithm>

#include <utility>

namespace orvandel {

namespace {

// Labels draw on the box's background; none fills its own.
QLabel* boxLabel(QWidget* box, const char* name, const QString& text, QRect geometry, const QFont& font)
{
    auto* label = new QLabel(text, box);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QPushButton* boxButton(QWidget* box, const char* name, const QString& caption, QRect geometry)
{
    auto* button = new QPushButton(caption, box);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

// A horizontal line from x1 to x2 at y (twips), width pixels thick. A filled
// strip draws it, so the line needs no painting code of its own.
QWidget* separatorLine(QWidget* box, const char* name, int x1, int x2, int y, const QColor& colour, int width)
{
    auto* line = new QWidget(box);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(twips(x1), twips(y), twips(x2) - twips(x1) + 1, width);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

// A label whose lines stop short of a control that overlaps its place (the
// OK button lies across the invitation's last line), shrinking its font when
// the text would otherwise run out of its place at the bottom.
class FlowAroundLabel : public QLabel {
public:
    FlowAroundLabel(const QString& text, QWidget* parent, const QWidget* obstacle)
        : QLabel(text, parent), m_obstacle(obstacle)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QTextLayout layout;
        QFont font = this->font();
        constexpr qreal smallestPoints = 6;
        while (layOut(layout, font) > height() && font.pointSizeF() - 0.5 >= smallestPoints)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, QPointF(0, 0));
    }

private:
    qreal layOut(QTextLayout& layout, const QFont& font) const
    {
        constexpr int gap = 4;
        QRectF keepClear;
        if (m_obstacle && m_obstacle->parentWidget() == parentWidget())
            keepClear = QRectF(m_obstacle->geometry().translated(-pos()));
        layout.setText(text());
        layout.setFont(font);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            if (keepClear.isValid() && QRectF(0, y, width(), line.height()).intersects(keepClear)) {
                line.setLineWidth(std::max<qreal>(keepClear.left() - gap, 1));
            }
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }

    const QWidget* m_obstacle;
};

} // namespace

frmAbout::frmAbout(PageOpener& opener, QString programDirectory)
    // A tool window keeps the box out of the task bar; without minimise and
    // maximise buttons it is a fixed dialog.
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      m_opener(opener),
      m_programDirectory(std::move(programDirectory))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Orvandel"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window's end must end the program even while the box is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setGeometry(twipsRect(2340, 1935, 5730, 3570));
    setFixedSize(size());
    setFont(uiFont(8.25));

    // The box's back colour is the desktop's title-bar text colour; the
    // highlighted-text colour is its counterpart here, as the label dialog
    // takes the highlight for the title bar itself.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    const QColor background = palette.color(QPalette::Active, QPalette::HighlightedText);
    palette.setColor(QPalette::Window, background);
    // Labels without a colour of their own must stay readable on it.
    palette.setColor(QPalette::WindowText, background.lightness() < 128 ? Qt::white : Qt::black);
    setPalette(palette);

    const QRect pictureArea = twipsRect(0, -840, 1650, 3000);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setGeometry(pictureArea);
    m_picture->setPixmap(drawDiscPicture(pictureArea.size(), devicePixelRatioF()));

    m_title = boxLabel(this, "lblTitle", QStringLiteral("Orvandel " ORVANDEL_VERSION), twipsRect(1680, 240, 3885, 480),
                       uiFont(9, true));
    setTextColour(m_title, Qt::black);

    m_description = boxLabel(this, "lblDescription",
                             tr("ZUB or Orvandel, is a free and easy way to manage any kind of "
                                "disks...               [CDs, DVDs, BlueRays, Virtual disks and "
                                "even removable disks]"),
                             twipsRect(1680, 600, 3885, 930), uiFont(9));
    setTextColour(m_description, Qt::black);

    m_okButton = boxButton(this, "cmdOK", tr("OK"), twipsRect(4320, 2160, 1260, 345));

    // Its place reaches under the OK button; its lines wrap short of it.
    m_welcomeText =
        new FlowAroundLabel(tr("You are most welcome to download and test our programs as well as "
                               "come back to us with comments, suggestions and new ideas."),
                            this, m_okButton);
    m_welcomeText->setObjectName(QStringLiteral("Label2"));
    m_welcomeText->setGeometry(twipsRect(1680, 1680, 3975, 615));
    m_welcomeText->setFont(font());
    m_welcomeText->setWordWrap(true);
    m_welcomeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_welcomeText->stackUnder(m_okButton);
    // Default button: Enter presses it; QDialog turns Escape into a close as well.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QWidget::close);

    m_separator[1] = separatorLine(this, "Line1", 90, 5654, 2640, QColor(128, 128, 128), 1);
    m_separator[0] = separatorLine(this, "Line1", 105, 5654, 2700, Qt::white, 2);

    m_donateText = boxLabel(this, "Label1",
                            tr("If you found this application useful,please donate us to keep this "
                               "software always Running and Free."),
                            twipsRect(120, 2760, 4185, 720), uiFont(9.75, true));

    m_donateButton = boxButton(this, "cmdSysInfo", tr("Donate"), twipsRect(4320, 2970, 1245, 345));
    connect(m_donateButton, &QPushButton::clicked, this, &frmAbout::openDonatePage);

    m_okButton->setFocus();
}

void frmAbout::openDonatePage()
{
    // The box stays open: the page is only handed to the browser.
    const QString page = donatePagePath(m_programDirectory);
    if (m_opener.openPage(page))
        return;
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral(" "),
        tr("No web browser could be started. The page is in %1").arg(QDir::toNativeSeparators(page)),
        QMessageBox::Ok, this);
    box.exec();
}

} // namespace orvandel

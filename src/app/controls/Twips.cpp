#include "app/controls/Twips.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtMath>

#include <algorithm>

namespace fq {

namespace {

double pixelsPerTwip(const QWidget* widget)
{
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    return dpi / 96.0 / 15.0 * fontScale();
}

// The text as shown: "&" marks the shortcut key, "&&" stands for "&".
QString shownText(QString text)
{
    text.replace("&&", QChar(1));
    text.remove('&');
    text.replace(QChar(1), '&');
    return text;
}

} // namespace

double fontScale()
{
    const QFont font = QGuiApplication::font();
    // A font given in pixels has no point size of its own.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    return std::max(1.0, points / DesignFontPoints);
}

int twipsToPixels(double twips, const QWidget* widget) { return qRound(twips * pixelsPerTwip(widget)); }

int pixelsToTwips(int pixels, const QWidget* widget) { return qRound(pixels / pixelsPerTwip(widget)); }

int widthForText(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (!button || button->text().isEmpty())
        return 0;
    if (!qobject_cast<const QPushButton*>(button))
        return button->sizeHint().width();
    // Not the push button's size hint: styles give that a minimum width
    // wider than small designed buttons such as "...". The room the style
    // leaves for the text inside the frame is what counts.
    const auto* push = static_cast<const QPushButton*>(button);
    QStyleOptionButton option;
    option.initFrom(push);
    if (push->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const int frame = option.rect.width()
                    - push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
    return push->fontMetrics().horizontalAdvance(shownText(push->text())) + frame;
}

void placeInTwips(QWidget* control, const char* name, int left, int top, int width, int height,
                  Qt::AlignmentFlag anchor)
{
    const QWidget* window = control->parentWidget();
    control->setObjectName(name);
    const int x = twipsToPixels(left, window);
    const int designed = twipsToPixels(width, window);
    const int w = std::max(designed, widthForText(control));
    control->setGeometry(anchor == Qt::AlignRight ? x + designed - w : x, twipsToPixels(top, window), w,
                         twipsToPixels(height, window));
}

} // namespace fq

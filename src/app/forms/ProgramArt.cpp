/*
 * Paints the program's icon and banner at run time with QPainter. The icon's shapes are set out as
 * fractions of its side, so one routine serves whatever size is asked for. The multi-size QIcon is
 * built by calling that routine once per size, and the banner sets the same picture at its left
 * end. Nothing is cached, so each call paints afresh.
 */
#include "app/forms/ProgramArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace fq {

QPixmap programIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined; the clear fill keeps the corners outside the rounded
    // square transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    fill.setColorAt(1, QColor(0x0b, 0x2e, 0x5c));
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    // A quill stroke over a grid: records turned into code.
    painter.setPen(QPen(QColor(255, 255, 255, 90), qMax(1.0, size / 32.0)));
    // Three lines each way, at a quarter, half and three quarters of the side: 8, 16 and 24 for
    // size 32.
    for (int i = 1; i < 4; ++i) {
        painter.drawLine(QPointF(size * 0.15, size * i / 4.0), QPointF(size * 0.85, size * i / 4.0));
        painter.drawLine(QPointF(size * i / 4.0, size * 0.15), QPointF(size * i / 4.0, size * 0.85));
    }
    QPainterPath quill;
    quill.moveTo(size * 0.22, size * 0.82);
    quill.cubicTo(size * 0.35, size * 0.45, size * 0.55, size * 0.25, size * 0.82, size * 0.15);
    quill.cubicTo(size * 0.70, size * 0.40, size * 0.50, size * 0.62, size * 0.22, size * 0.82);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf5, 0xc2, 0x42));
    painter.drawPath(quill);
    return pixmap;
}

QIcon programIcon()
{
    QIcon icon;
    // Drawing each size by itself keeps the grid lines at least one pixel wide in the small ones,
    // which shrinking a large picture would not.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(programIconPixmap(size));
    return icon;
}

QPixmap bannerPixmap(QSize size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), 0);
    fill.setColorAt(0, QColor(0x0b, 0x2e, 0x5c));
    fill.setColorAt(1, QColor(0x2b, 0x7b, 0xd4));
    painter.fillRect(pixmap.rect(), fill);
    // For a height of 100 the icon is 75 with a margin of 12 (integer division), and the text
    // starts at x = 100, clear of it.
    const int icon = size.height() * 3 / 4;
    painter.drawPixmap((size.height() - icon) / 2, (size.height() - icon) / 2, programIconPixmap(icon));
    QFont font("Sans Serif");
    font.setPixelSize(qMax(10, size.height() * 2 / 5));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(size.height(), 0, size.width() - size.height(), size.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, "Formquill");
    return pixmap;
}

} // namespace fq

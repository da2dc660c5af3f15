#include "app/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "app/resource_ids.h"

namespace {

// A quaver on a rounded square: the application's badge; the document icon is the
// same note on a sheet with a folded corner.
QPixmap DrawNote(int size, bool sheet) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    if (sheet) {
        QPainterPath page;
        page.moveTo(s * 0.18, s * 0.04);
        page.lineTo(s * 0.64, s * 0.04);
        page.lineTo(s * 0.84, s * 0.24);
        page.lineTo(s * 0.84, s * 0.96);
        page.lineTo(s * 0.18, s * 0.96);
        page.closeSubpath();
        painter.setPen(QPen(QColor(90, 90, 90), s / 32.0));
        painter.setBrush(QColor(250, 250, 245));
        painter.drawPath(page);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(38, 92, 160));
        painter.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
    }
    const QColor ink = sheet ? QColor(38, 92, 160) : QColor(255, 255, 255);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QRectF(s * 0.26, s * 0.62, s * 0.26, s * 0.2));
    painter.drawRect(QRectF(s * 0.46, s * 0.2, s * 0.07, s * 0.52));
    QPainterPath flag;
    flag.moveTo(s * 0.53, s * 0.2);
    flag.cubicTo(s * 0.6, s * 0.32, s * 0.76, s * 0.34, s * 0.72, s * 0.56);
    flag.cubicTo(s * 0.7, s * 0.42, s * 0.62, s * 0.4, s * 0.53, s * 0.38);
    flag.closeSubpath();
    painter.drawPath(flag);
    return pixmap;
}

QIcon DrawnIcon(bool sheet) {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawNote(size, sheet));
    return icon;
}

// Toolbar glyphs of 16 x 15 pixels, for desktops whose icon theme lacks the standard
// action icons.
QPixmap DrawGlyph(int command) {
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor ink(40, 40, 40), paper(255, 255, 255), blue(38, 92, 160), yellow(230, 190, 60);
    p.setPen(ink);
    auto page = [&](int x, int y, int w, int h) {
        p.setBrush(paper);
        p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + w - 4, y), QPoint(x + w, y + 4), QPoint(x + w, y + h),
                                QPoint(x, y + h)}));
    };
    switch (command) {
    case res::ID_FILE_NEW: page(3, 0, 9, 13); break;
    case res::ID_FILE_OPEN:
        p.setBrush(yellow);
        p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(5, 3), QPoint(6, 4), QPoint(13, 4), QPoint(13, 12), QPoint(1, 12)}));
        p.setBrush(QColor(250, 220, 110));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 12), QPoint(1, 12)}));
        break;
    case res::ID_FILE_SAVE:
        p.setBrush(blue);
        p.drawRect(1, 1, 13, 12);
        p.setBrush(paper);
        p.drawRect(4, 1, 7, 5);
        p.fillRect(5, 9, 6, 4, QColor(200, 200, 200));
        break;
    case res::ID_EDIT_CUT:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(2, 9, 4, 4);
        p.drawEllipse(9, 9, 4, 4);
        p.drawLine(5, 9, 10, 1);
        p.drawLine(10, 9, 5, 1);
        break;
    case res::ID_EDIT_COPY:
        page(1, 0, 8, 10);
        page(6, 4, 8, 10);
        break;
    case res::ID_EDIT_PASTE:
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(1, 2, 10, 12);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(4, 0, 4, 3);
        page(6, 5, 8, 9);
        break;
    case res::ID_FILE_PRINT:
        page(4, 0, 8, 6);
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(paper);
        p.drawRect(4, 10, 8, 4);
        break;
    case res::ID_APP_ABOUT: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1, 0, 14, 14));
        p.setPen(paper);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(11);
        p.setFont(font);
        p.drawText(QRect(1, 0, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default: break;
    }
    return pixmap;
}

QIcon ThemeIcon(const char* name, int command) {
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? QIcon(DrawGlyph(command)) : icon;
}

}  // namespace

QIcon ApplicationIcon() {
    return DrawnIcon(false);
}

QIcon DocumentIcon() {
    return DrawnIcon(true);
}

QIcon CommandIcon(int command) {
    switch (command) {
    case res::ID_FILE_NEW: return ThemeIcon("document-new", command);
    case res::ID_FILE_OPEN: return ThemeIcon("document-open", command);
    case res::ID_FILE_SAVE: return ThemeIcon("document-save", command);
    case res::ID_EDIT_CUT: return ThemeIcon("edit-cut", command);
    case res::ID_EDIT_COPY: return ThemeIcon("edit-copy", command);
    case res::ID_EDIT_PASTE: return ThemeIcon("edit-paste", command);
    case res::ID_FILE_PRINT: return ThemeIcon("document-print", command);
    case res::ID_APP_ABOUT: return ThemeIcon("help-about", command);
    default: return QIcon();
    }
}

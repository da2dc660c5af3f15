#include "doc/form_text.h"

#include <QEvent>
#include <QPainter>
#include <QTransform>

CFormText::CFormText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QStaticText& CFormText::Layout() {
    const QString shown = text();
    auto found = m_layouts.constFind(shown);
    if (found != m_layouts.constEnd()) return *found;
    if (m_layouts.size() >= kMaxLayouts) m_layouts.clear();
    QStaticText layout(shown);
    layout.setTextFormat(Qt::PlainText);
    layout.prepare(QTransform(), font());
    return *m_layouts.insert(shown, layout);
}

void CFormText::paintEvent(QPaintEvent*) {
    const QStaticText& layout = Layout();
    const QRect box = contentsRect();
    const qreal width = layout.size().width();
    qreal x = box.left();
    if (alignment() & Qt::AlignRight) {
        x = box.left() + box.width() - width;
    } else if (alignment() & Qt::AlignHCenter) {
        x = box.left() + (box.width() - width) / 2;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(backgroundRole()));
    painter.setPen(palette().color(foregroundRole()));
    painter.drawStaticText(QPointF(x, box.top()), layout);
}

void CFormText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) m_layouts.clear();
    QLabel::changeEvent(event);
}

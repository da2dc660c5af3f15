#include "app/view.h"

#include <QWidget>

#include "app/child_frame.h"
#include "app/document.h"

CView::CView(CDocument* document) : m_pDocument(document) {
    if (m_pDocument) m_pDocument->AddView(this);
}

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

CChildFrame* CView::GetParentFrame() {
    QWidget* widget = Widget();
    for (QWidget* parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto* frame = qobject_cast<CChildFrame*>(parent)) return frame;
    }
    return nullptr;
}

#include "app/child_frame.h"

#include "app/icons.h"
#include "app/view.h"

CChildFrame::CChildFrame() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(DocumentIcon());
}

void CChildFrame::SetView(CView* view) {
    m_pView = view;
    setWidget(view->Widget());
}

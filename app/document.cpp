#include "app/document.h"

#include <QFileInfo>
#include <algorithm>

#include "app/child_frame.h"
#include "app/doc_template.h"
#include "app/resource_ids.h"
#include "app/view.h"

CDocument::CDocument() = default;

CDocument::~CDocument() {
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::OnCloseDocument() {
    // Held back so that the views leaving one by one do not delete the document midway.
    m_bAutoDelete = false;
    while (!m_views.empty()) {
        CView* view = m_views.back();
        CChildFrame* frame = view->GetParentFrame();
        if (frame) {
            delete frame;
        } else {
            RemoveView(view);
        }
    }
    delete this;
}

void CDocument::SetPathName(const QString& path) {
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
    if (m_pDocTemplate) m_pDocTemplate->Host().AddToRecentFileList(path);
}

void CDocument::SetTitle(const QString& title) {
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::AddView(CView* view) {
    m_views.push_back(view);
}

void CDocument::RemoveView(CView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    if (m_views.empty() && m_bAutoDelete) {
        delete this;
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
    const size_t count = m_views.size();
    for (size_t i = 0; i < count; ++i) {
        CChildFrame* frame = m_views[i]->GetParentFrame();
        if (!frame) continue;
        frame->setWindowTitle(count > 1 ? QStringLiteral("%1:%2").arg(m_strTitle).arg(i + 1) : m_strTitle);
    }
}

bool CDocument::OnCommand(int command) {
    if (command != res::ID_FILE_CLOSE) return false;
    OnCloseDocument();
    return true;
}

bool CDocument::OnUpdateCommand(CommandUI& ui) {
    if (ui.command != res::ID_FILE_CLOSE) return false;
    ui.Enable();
    return true;
}

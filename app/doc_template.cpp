#include "app/doc_template.h"

#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>

#include "app/child_frame.h"
#include "app/document.h"
#include "app/view.h"

CMultiDocTemplate::CMultiDocTemplate(int resourceId, DocTemplateHost& host, DocumentFactory createDocument,
                                     ViewFactory createView)
    : m_nResourceId(resourceId),
      m_host(host),
      m_createDocument(std::move(createDocument)),
      m_createView(std::move(createView)) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    CloseAllDocuments();
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const QString& path) {
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    for (CDocument* open : m_documents) {
        if (open->GetPathName() == fullPath && !open->Views().empty()) {
            if (CChildFrame* frame = open->Views().front()->GetParentFrame()) {
                m_host.MdiArea()->setActiveSubWindow(frame);
            }
            return open;
        }
    }

    CDocument* document = m_createDocument();
    AddDocument(document);
    CChildFrame* frame = CreateNewFrame(document);
    if (!document->OnOpenDocument(fullPath)) {
        m_host.OnOpenFailed(document, fullPath);
        // Destroying the frame destroys the view, and with its last view the document.
        // The frame never joined the MDI area, so no other window is activated in its
        // place: the song heard goes on.
        delete frame;
        return nullptr;
    }
    document->SetPathName(fullPath);
    InitialUpdateFrame(frame, document);
    return document;
}

CChildFrame* CMultiDocTemplate::CreateNewFrame(CDocument* document) {
    auto* frame = new CChildFrame;
    frame->SetView(m_createView(document));
    return frame;
}

void CMultiDocTemplate::InitialUpdateFrame(CChildFrame* frame, CDocument* document) {
    m_host.MdiArea()->addSubWindow(frame);
    frame->GetActiveView()->OnInitialUpdate();
    document->UpdateFrameCounts();
    frame->show();
    m_host.MdiArea()->setActiveSubWindow(frame);
}

void CMultiDocTemplate::CloseAllDocuments() {
    while (!m_documents.empty()) m_documents.back()->OnCloseDocument();
}

void CMultiDocTemplate::AddDocument(CDocument* document) {
    m_documents.push_back(document);
    document->SetDocTemplate(this);
}

void CMultiDocTemplate::RemoveDocument(CDocument* document) {
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
    document->SetDocTemplate(nullptr);
}

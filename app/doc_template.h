// The document template: makes the document, its child frame and view for each file
// opened, runs the open, and keeps the list of open documents.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class CChildFrame;
class CDocument;
class CView;
class QMdiArea;

// What the template needs of the application around it.
class DocTemplateHost {
public:
    virtual ~DocTemplateHost() = default;
    virtual QMdiArea* MdiArea() = 0;
    virtual void AddToRecentFileList(const QString& path) = 0;
    // `document`'s open of `path` failed; it is discarded right after this.
    virtual void OnOpenFailed(CDocument* document, const QString& path) = 0;
};

class CMultiDocTemplate {
public:
    using DocumentFactory = std::function<CDocument*()>;
    using ViewFactory = std::function<CView*(CDocument*)>;

    CMultiDocTemplate(int resourceId, DocTemplateHost& host, DocumentFactory createDocument,
                      ViewFactory createView);
    ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    // Opens `path` in a new window; a file already open has its window activated instead.
    // Null when the open failed: the new window is gone again and nothing is shown.
    CDocument* OpenDocumentFile(const QString& path);
    // A new child frame with a new view on `document`, not yet in the MDI area.
    CChildFrame* CreateNewFrame(CDocument* document);
    // The frame placed in the MDI area, the view's first update, then the frame shown
    // and activated.
    void InitialUpdateFrame(CChildFrame* frame, CDocument* document);
    // Closes every document (and so every window) without asking anything.
    void CloseAllDocuments();

    const std::vector<CDocument*>& Documents() const { return m_documents; }
    void AddDocument(CDocument* document);
    void RemoveDocument(CDocument* document);
    DocTemplateHost& Host() { return m_host; }
    int ResourceId() const { return m_nResourceId; }

private:
    int m_nResourceId;
    DocTemplateHost& m_host;
    DocumentFactory m_createDocument;
    ViewFactory m_createView;
    std::vector<CDocument*> m_documents;
};

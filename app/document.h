// The document side of the document/view pairing: a file opened into memory, shown by
// one or more views, deleted when its last view goes.
#pragma once

#include <QString>
#include <vector>

#include "app/command_target.h"

class CMultiDocTemplate;
class CView;

class CDocument : public CommandTarget {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // A document without a file; the base only says yes.
    virtual bool OnNewDocument() { return true; }
    // Reads the file at `path` (a full path); false leaves the document to be discarded.
    virtual bool OnOpenDocument(const QString& path) = 0;

    // Closes every window on the document, then deletes it.
    void OnCloseDocument();

    const QString& GetPathName() const { return m_strPathName; }
    // Records the path: the title becomes the file name and the template hears of it.
    void SetPathName(const QString& path);
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);

    void AddView(CView* view);
    // Deletes the document when its last view goes (unless it is being closed whole).
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return m_views; }
    // Numbers the windows (":1", ":2") when there are several and sets their titles.
    void UpdateFrameCounts();

    CMultiDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CMultiDocTemplate* docTemplate) { m_pDocTemplate = docTemplate; }

    bool OnCommand(int command) override;
    bool OnUpdateCommand(CommandUI& ui) override;

private:
    QString m_strPathName;
    QString m_strTitle;
    std::vector<CView*> m_views;
    CMultiDocTemplate* m_pDocTemplate = nullptr;
    bool m_bAutoDelete = true;
};

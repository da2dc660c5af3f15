// The view side of the document/view pairing, mixed into the widget that shows the
// document inside its child frame.
#pragma once

#include "app/command_target.h"

class CChildFrame;
class CDocument;
class QWidget;

class CView : public CommandTarget {
public:
    explicit CView(CDocument* document);
    // Leaves the document's list, which deletes the document after its last view.
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual QWidget* Widget() = 0;
    // The child frame around the view, or null before it is placed in one.
    CChildFrame* GetParentFrame();

    // Called once after the document's open: fills the view through OnUpdate.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    virtual void OnUpdate(CView* /*sender*/, long /*hint*/, void* /*hintObject*/) {}
    // The view's frame became the active child (activate) or stopped being it.
    virtual void OnActivateView(bool /*activate*/, CView* /*activated*/, CView* /*deactivated*/) {}

private:
    CDocument* m_pDocument;
};

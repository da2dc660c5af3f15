// The child frame around each player view inside the main frame's MDI area.
#pragma once

#include <QMdiSubWindow>

class CView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame();

    // Takes the view's widget as the frame's contents.
    void SetView(CView* view);
    CView* GetActiveView() const { return m_pView; }

private:
    CView* m_pView = nullptr;
};

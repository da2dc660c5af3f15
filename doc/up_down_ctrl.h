// A vertical up-down control of two arrow buttons and no buddy window. Each step first
// asks the owner (as the position-change notification does) and then moves by itself.
#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

class CUpDownCtrl : public QWidget {
    Q_OBJECT
public:
    // Gets the current position and the step (+1 up, -1 down); a non-zero answer
    // refuses the step.
    using DeltaPosHandler = std::function<long(int position, int delta)>;

    explicit CUpDownCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void SetPos(int position);
    int GetPos() const { return m_nPos; }
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }
    void SetDeltaPosHandler(DeltaPosHandler handler) { m_onDeltaPos = std::move(handler); }

    // One step as an arrow click makes it.
    void Step(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_pUp;
    QToolButton* m_pDown;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    DeltaPosHandler m_onDeltaPos;
};

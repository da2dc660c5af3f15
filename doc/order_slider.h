// A horizontal slider that reports what the user did with the trackbar's scroll codes.
#pragma once

#include <QSlider>

// The trackbar's notification codes.
enum TrackbarCode {
    TB_LINEUP = 0,
    TB_LINEDOWN = 1,
    TB_PAGEUP = 2,
    TB_PAGEDOWN = 3,
    TB_THUMBPOSITION = 4,
    TB_THUMBTRACK = 5,
    TB_TOP = 6,
    TB_BOTTOM = 7,
    TB_ENDTRACK = 8,
};

class COrderSlider : public QSlider {
    Q_OBJECT
public:
    explicit COrderSlider(QWidget* parent = nullptr);

signals:
    // One notification, with the thumb's position for the thumb codes.
    void scrolled(int code, int position);

protected:
    // Left and Up step back, Right and Down forward, Page Up back a page, Home to the
    // start.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnAction(int action);
};

// Dialog templates give positions in dialog units: a quarter of the dialog font's
// average character width across, an eighth of its height down.
#pragma once

#include <QFont>
#include <QRect>

// The templates' font, "MS Sans Serif" 8 points; the font system supplies its nearest match.
QFont DialogFont();

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;
    int X(int x) const { return x * m_cx / 4; }
    int Y(int y) const { return y * m_cy / 8; }

    int CharWidth() const { return m_cx; }
    int CharHeight() const { return m_cy; }

private:
    int m_cx;
    int m_cy;
};

// A text of the player form. The form rewrites some of its texts several times a
// second, mostly with values it has shown before (rows, speeds, orders): a plain label
// lays its text out again at every repaint, this one keeps the layout of each text it
// has shown until the font changes. It paints its own background in the same pass, so
// that the form beneath is not repainted with it.
#pragma once

#include <QHash>
#include <QLabel>
#include <QStaticText>

class CFormText : public QLabel {
    Q_OBJECT
public:
    CFormText(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The layouts kept; a text past them starts the collection afresh.
    static constexpr int kMaxLayouts = 256;

    // The layout of the current text in the current font, made on first use.
    const QStaticText& Layout();

    QHash<QString, QStaticText> m_layouts;
};

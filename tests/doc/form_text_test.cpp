// The form's texts draw what a plain label of the same text, font, size and alignment
// draws, also when a text comes back from the kept layouts or the font changes.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

#include "doc/form_text.h"

namespace {

// The box around the pixels that differ from the top-left corner's (the background).
QRect Ink(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A QLabel and a CFormText side by side in one window, sized as the form sizes them.
struct Pair {
    explicit Pair(Qt::Alignment alignment, QSize size = QSize(80, 16)) {
        for (QLabel* label : {plain, static_cast<QLabel*>(formText)}) {
            label->setAlignment(alignment | Qt::AlignTop);
            label->setFixedSize(size);
        }
        formText->move(0, 20);
        window.show();
    }
    void SetText(const QString& text) {
        plain->setText(text);
        formText->setText(text);
    }
    QWidget window;
    QLabel* plain = new QLabel(QString(), &window);
    CFormText* formText = new CFormText(QString(), &window);
};

TEST(FormText, InkLiesWhereAPlainLabelPutsIt) {
    const struct {
        const char* text;
        Qt::Alignment alignment;
    } cases[] = {
        {"0", Qt::AlignLeft},   {"63", Qt::AlignLeft},           {"the title", Qt::AlignLeft},
        {"255", Qt::AlignRight}, {"00 :01 :05", Qt::AlignRight}, {"7", Qt::AlignHCenter},
    };
    for (const auto& c : cases) {
        Pair pair(c.alignment);
        pair.SetText(QString::fromLatin1(c.text));
        const QRect expected = Ink(*pair.plain);
        const QRect shown = Ink(*pair.formText);
        ASSERT_FALSE(expected.isEmpty()) << c.text;
        EXPECT_LE(std::abs(shown.left() - expected.left()), 1) << c.text;
        EXPECT_LE(std::abs(shown.right() - expected.right()), 1) << c.text;
        EXPECT_LE(std::abs(shown.top() - expected.top()), 1) << c.text;
        EXPECT_LE(std::abs(shown.bottom() - expected.bottom()), 1) << c.text;
    }
}

TEST(FormText, AKeptLayoutDrawsItsOwnTextAndAFontChangeLaysOutAnew) {
    // Right-aligned, so that the place of the ink depends on the laid-out width.
    Pair pair(Qt::AlignRight);
    pair.SetText(QStringLiteral("12"));
    const QImage first = pair.formText->grab().toImage();
    pair.SetText(QStringLiteral("3"));
    EXPECT_NE(pair.formText->grab().toImage(), first);
    pair.SetText(QStringLiteral("12"));
    EXPECT_EQ(pair.formText->grab().toImage(), first);

    QFont larger = pair.formText->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    pair.plain->setFont(larger);
    pair.formText->setFont(larger);
    const QRect shown = Ink(*pair.formText);
    const QRect expected = Ink(*pair.plain);
    EXPECT_GT(shown.height(), 0);
    EXPECT_LE(std::abs(shown.left() - expected.left()), 1);
    EXPECT_LE(std::abs(shown.right() - expected.right()), 1);
    EXPECT_LE(std::abs(shown.height() - expected.height()), 1);
}

// What the window shows on the screen, through the repaint of the text alone.
QImage OnScreen(QWidget& window, QWidget& part) {
    QApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage().copy(part.geometry());
}

TEST(FormText, ANewTextCoversTheOldOneAndNotTheFormAround) {
    QWidget window;
    window.resize(60, 40);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::darkCyan);
    window.setPalette(palette);
    auto* text = new CFormText(QStringLiteral("88"), &window);
    text->setGeometry(10, 10, 30, 16);
    auto* fresh = new CFormText(QStringLiteral("1"), &window);
    fresh->setGeometry(10, 10, 30, 16);
    fresh->hide();
    window.show();
    const QImage eights = OnScreen(window, *text);
    text->setText(QStringLiteral("1"));
    const QImage one = OnScreen(window, *text);
    EXPECT_NE(one, eights);
    text->hide();
    fresh->show();
    EXPECT_EQ(OnScreen(window, *fresh), one) << "what the old text drew is gone";
    EXPECT_EQ(QColor(one.pixel(one.width() - 1, one.height() - 1)), QColor(Qt::darkCyan));
}

}  // namespace

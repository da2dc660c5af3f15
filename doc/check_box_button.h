// A push button that can be turned into a check box which does not tick itself: a click
// only reports, and the owner sets the check mark.
#pragma once

#include <QPushButton>

class CCheckBoxButton : public QPushButton {
    Q_OBJECT
public:
    explicit CCheckBoxButton(const QString& text, QWidget* parent = nullptr);

    // From now on the button shows as a check box.
    void SetCheckBoxStyle();
    bool IsCheckBox() const { return m_bCheckBox; }
    void SetCheck(bool checked);
    bool GetCheck() const { return m_bChecked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bCheckBox = false;
    bool m_bChecked = false;
};

// Answers the modal windows that a test's actions open: message boxes are read and
// closed with OK; other dialogs go to the test's handler (or are rejected).
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <ostream>

// Lets test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class QTimer;
class QWidget;

namespace kelpa::test {

class ModalWatcher : public QObject {
    Q_OBJECT
public:
    using DialogHandler = std::function<void(QWidget* dialog)>;
    explicit ModalWatcher(DialogHandler onDialog = nullptr);
    ~ModalWatcher() override;

    // The texts of the message boxes answered so far, in order.
    const QStringList& Messages() const { return m_messages; }
    // The titles of the dialogs handed to the handler so far.
    const QStringList& Dialogs() const { return m_dialogs; }

private:
    void Poll();

    DialogHandler m_onDialog;
    QStringList m_messages;
    QStringList m_dialogs;
    QTimer* m_timer;
};

}  // namespace kelpa::test

// SIGTERM, SIGINT and SIGHUP end the program the way File > Exit does: the signal only
// writes its number into a pipe, the event loop reads it there and closes the windows,
// and the settings are written on the way out. The process then ends by the same signal,
// so that whoever sent it sees the usual status (128 + the signal's number). A second
// signal while the first is answered ends the program at once.
#pragma once

#include <QObject>
#include <functional>

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; from then on the signals wait in the pipe (a signal that
    // cannot be caught keeps its default action). Call it first thing in main, before
    // anything could take long.
    static void Install();
    // The signal that asked the program to end, or 0.
    static int Received();
    // Ends the process by the signal received, as its default action would have; returns
    // `code` unchanged when no signal came.
    static int EndAsSignalled(int code);

    // Watches the pipe from the event loop; `quit` runs on the user-interface thread for
    // the first signal. Needs the application object.
    explicit QuitSignals(std::function<void(int signal)> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    void OnReadable();

    std::function<void(int)> m_quit;
};

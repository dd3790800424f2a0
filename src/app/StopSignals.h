#pragma once

#include <QObject>

class QSocketNotifier;

namespace fq {

// The signals that ask the windows to end (SIGTERM from a log-out or kill,
// SIGINT, SIGHUP when the terminal goes), turned into a Qt signal on the
// thread that made this object, so they end the program the way Exit does:
// work stopped, windows and their temporary files gone. While it lives, the
// default action (ending at once, spill files left behind) is replaced; it
// comes back when it goes. The handler only writes the signal's number to a
// pipe; everything else happens in the event loop.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal received, 0 while none has been.
    int received() const { return received_; }

signals:
    void stopRequested(int signal);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

} // namespace fq

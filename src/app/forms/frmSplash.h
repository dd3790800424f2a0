#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QStatusBar;
class QTimer;

namespace fq {

// The start-up window: gives way to the main window after Timer1's interval
// or at the first key that produces a character, whichever comes first.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int TimerInterval = 5000;

    explicit frmSplash(QWidget* parent = nullptr);

    // Lets pending window events run, then shows status in the status bar.
    void ShowStatus(const QString& status);
    QString statusText() const;

    QLabel* Label1;  // version line
    QLabel* Label2;  // band across the top
    QLabel* Label3;  // rights notice
    QLabel* Picture1;
    std::array<QLineEdit*, 3> txtfield{};
    QStatusBar* StatusBar1;
    QTimer* Timer1;

signals:
    // The splash is gone; the main window is to be shown.
    void splashEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CloseSplash();
    bool endsSplash(const QKeyEvent* event) const;

    bool ended_ = false;
};

} // namespace fq

#pragma once

#include "app/prompt/Services.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace fq {

// The first system information programs looked for on PATH, in order.
QStringList systemInformationPrograms();

// Starts the system information program, or says it is unavailable.
void StartSysInfo(const Services& services);

// The about box: title, version, contact details; can start the system
// information program.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(const Services& services, QWidget* parent = nullptr);

    QLabel* picIcon;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* lblNotice;
    QFrame* Line1[2];
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;

private:
    Services services_;
};

} // namespace fq

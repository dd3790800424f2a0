#include "app/forms/frmAbout.h"

#include "app/forms/ProgramArt.h"
#include "app/controls/ScreenFit.h"
#include "app/controls/Twips.h"
#include "common/Version.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace fq {

QStringList systemInformationPrograms()
{
    return {"hardinfo", "hardinfo2", "kinfocenter", "gnome-system-monitor", "xfce4-taskmanager"};
}

void StartSysInfo(const Services& services)
{
    // Names that are not found are passed over, but the first one found is the only one started.
    // If that start fails the loop ends and the message is shown, without trying the rest.
    for (const QString& name : systemInformationPrograms()) {
        const QString program = services.starter.findProgram(name);
        if (program.isEmpty())
            continue;
        if (services.starter.startDetached(program, {}))
            return;
        break;
    }
    services.prompter.message("System Information Is Unavailable At This Time");
}

frmAbout::frmAbout(const Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      services_(services)
{
    setObjectName("frmAbout");
    setWindowTitle("About MyApp");
    setFixedSize(twipsToPixels(5775, this), twipsToPixels(3930, this));
    // Twips on a small or scaled screen can outgrow it.
    keepOnScreen(this);
    // Converts against this dialog, so every position below follows the same scale as the fixed
    // size.
    const auto tw = [this](int twips) { return twipsToPixels(twips, this); };

    picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setPixmap(programIconPixmap(tw(480)));
    picIcon->setGeometry(tw(240), tw(240), tw(540), tw(540));

    lblTitle = new QLabel("Application Title", this);
    lblTitle->setObjectName("lblTitle");
    // Larger than the text around it by as much as the design has it.
    QFont titleFont("MS Sans Serif");
    titleFont.setPointSizeF(13.5 * fontScale());
    lblTitle->setFont(titleFont);
    QPalette black = lblTitle->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblTitle->setPalette(black);
    lblTitle->setGeometry(tw(1050), tw(240), tw(4500), tw(480));

    lblVersion = new QLabel("Version", this);
    lblVersion->setObjectName("lblVersion");
    lblVersion->setGeometry(tw(1050), tw(780), tw(4500), tw(225));

    Label1 = new QLabel(ContactName, this);
    Label2 = new QLabel(ContactEmail, this);
    Label3 = new QLabel(ContactWeb, this);
    lblNotice = new QLabel(RightsNotice, this);
    // The four labels get tops of 1125, 1425, 1725 and 2025, 300 twips apart.
    int top = 1125;
    for (QLabel* label : {Label1, Label2, Label3, lblNotice}) {
        label->setGeometry(tw(1050), tw(top), tw(4500), tw(255));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        top += 300;
    }
    Label1->setObjectName("Label1");
    Label2->setObjectName("Label2");
    Label3->setObjectName("Label3");
    lblNotice->setWordWrap(true);
    // Keeps the top the loop gave it (1125 + 3 * 300 = 2025) but makes it taller, leaving room for
    // wrapped text.
    lblNotice->setGeometry(tw(1050), tw(2025), tw(4500), tw(450));

    // An etched separator: a grey line over a white one.
    const QColor colours[2] = {QColor(0x80, 0x80, 0x80), Qt::white};
    const int thickness[2] = {1, 2};
    for (int i = 0; i < 2; ++i) {
        Line1[i] = new QFrame(this);
        Line1[i]->setObjectName(QString("Line1_%1").arg(i));
        // Without this the frame would not paint the Window colour set below, and the line would
        // not show.
        Line1[i]->setAutoFillBackground(true);
        QPalette p = Line1[i]->palette();
        p.setColor(QPalette::Window, colours[i]);
        Line1[i]->setPalette(p);
        // The offset i is in pixels, not twips: grey takes one row at y, white the two rows below
        // it, so they touch at any scale.
        Line1[i]->setGeometry(tw(105), tw(2580) + i, width() - 2 * tw(105), thickness[i]);
    }
    Line1[0]->raise();

    // The buttons line up on their right edges, so a wider text grows them leftwards.
    cmdOK = new QPushButton("OK", this);
    cmdOK->setDefault(true);
    placeInTwips(cmdOK, "cmdOK", 4245, 2775, 1260, 345, Qt::AlignRight);
    cmdSysInfo = new QPushButton("&System Info...", this);
    // Buttons in a QDialog are auto-default unless told otherwise; with this off, Enter still
    // means OK while this button has the focus.
    cmdSysInfo->setAutoDefault(false);
    placeInTwips(cmdSysInfo, "cmdSysInfo", 4260, 3225, 1245, 345, Qt::AlignRight);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Uses the member copy of the services, since the constructor's reference need not outlive the
    // constructor.
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(services_); });

    // Loading.
    setWindowTitle(QString("About ") + ApplicationTitle);
    lblVersion->setText("Version " + versionTriple());
    lblTitle->setText(ApplicationTitle);
}

} // namespace fq

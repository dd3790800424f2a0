#include "app/prompt/WebPages.h"

#include "common/ProgramFolder.h"

#include <QFileInfo>
#include <QUrl>

namespace fq {

QString userGuidePath()
{
    for (const QString& candidate :
         {GetAppFilePath("doc/formquill.html"), QString(FORMQUILL_DOC_DIR "/formquill.html")}) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

void OpenURL(const QString& address, const Services& services)
{
    Prompter* prompter = &services.prompter;
    if (!services.starter.hasUrlOpener()) {
        prompter->message("Could not find associated Browser", MessageIcon::Exclamation, MessageButtons::Ok,
                         "Browser Not Found");
        return;
    }
    const auto reportFailure = [prompter] {
        prompter->message("Web Page not Opened", MessageIcon::Exclamation, MessageButtons::Ok, "URL Failed");
    };
    if (address.isEmpty()) {
        reportFailure();
        return;
    }
    // The opener reports later; the prompter outlives every window that asks.
    services.starter.openUrl(address, [reportFailure](bool opened) {
        if (!opened)
            reportFailure();
    });
}

void OpenUserGuide(const Services& services)
{
    const QString guide = userGuidePath();
    OpenURL(guide.isEmpty() ? QString() : QUrl::fromLocalFile(guide).toString(QUrl::FullyEncoded), services);
}

} // namespace fq

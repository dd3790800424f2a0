/*
 * Finds the user guide on disk and opens it, or another address, through the injected starter,
 * reporting failures through the prompter. A guide that is not found takes the same path as an
 * empty address, so OpenURL does the reporting in both cases.
 */
#include "app/prompt/WebPages.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace fq {

namespace {

// In order of preference; the search and the failure text share this list, so the message names
// the places searched.
QStringList userGuideCandidates()
{
    return {GetAppFilePath("doc/formquill.html"), installedDocFolder() + "/formquill.html"};
}

} // namespace

QString userGuidePath()
{
    for (const QString& candidate : userGuideCandidates()) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

void OpenURL(const QString& address, const Services& services, const QString& detail)
{
    // The callback may run after this call has returned, so it copies this pointer and the detail
    // rather than refer to services.
    Prompter* prompter = &services.prompter;
    if (!services.starter.hasUrlOpener()) {
        prompter->message("Could not find associated Browser", MessageIcon::Exclamation, MessageButtons::Ok,
                         "Browser Not Found", detail);
        return;
    }
    const auto reportFailure = [prompter, detail] {
        prompter->message("Web Page not Opened", MessageIcon::Exclamation, MessageButtons::Ok, "URL Failed",
                          detail);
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
    if (guide.isEmpty()) {
        QStringList places;
        for (const QString& candidate : userGuideCandidates())
            places << QDir::toNativeSeparators(QFileInfo(candidate).absoluteFilePath());
        OpenURL({}, services, "The user guide was not found at " + places.join(" or ") + ".");
        return;
    }
    // Encoding turns a blank in the path into %20, while the detail shows the path as it is.
    OpenURL(QUrl::fromLocalFile(guide).toString(QUrl::FullyEncoded), services,
            "The user guide is at " + QDir::toNativeSeparators(guide) + ".");
}

} // namespace fq

#include "app/prompt/WebPages.h"

namespace fq {

void OpenURL(const QString& address, const Services& services)
{
    if (!services.starter.hasUrlOpener()) {
        services.prompter.message("Could not find associated Browser", MessageIcon::Exclamation,
                                  MessageButtons::Ok, "Browser Not Found");
        return;
    }
    if (!services.starter.openUrl(address))
        services.prompter.message("Web Page not Opened", MessageIcon::Exclamation,
                                  MessageButtons::Ok, "URL Failed");
}

} // namespace fq

#pragma once

#include "app/prompt/Services.h"

#include <QString>

namespace fq {

// The user guide shipped with the program (the README made HTML at build
// time): doc/formquill.html beside the program, else in the installed
// documentation folder. Empty text when neither exists.
QString userGuidePath();

// Opens address in the default browser; reports a missing or failing browser
// itself, and an empty address as a page that was not opened. A detail is
// shown beneath either report.
void OpenURL(const QString& address, const Services& services, const QString& detail = {});

// The web-page commands of the Help menus: there is no web site, so they
// open the user guide. A failure says where the guide is, or where it was
// looked for, so the user can open it by hand.
void OpenUserGuide(const Services& services);

} // namespace fq

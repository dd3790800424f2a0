#pragma once

#include "app/prompt/Services.h"

#include <QString>

namespace fq {

// The user guide shipped with the program (the README made HTML at build
// time): doc/formquill.html beside the program, else in the installed
// documentation folder. Empty text when neither exists.
QString userGuidePath();

// Opens address in the default browser; reports a missing or failing browser
// itself, and an empty address as a page that was not opened.
void OpenURL(const QString& address, const Services& services);

// The web-page commands of the Help menus: there is no web site, so they
// open the user guide.
void OpenUserGuide(const Services& services);

} // namespace fq

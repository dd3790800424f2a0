#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace fq {

// The program icon and the splash banner, drawn rather than shipped as bitmaps.
QIcon programIcon();
QPixmap programIconPixmap(int size);
QPixmap bannerPixmap(QSize size);

// The contact details and rights notice shown by the splash and the about box.
// The project's home, as its id (io.github.formquill.Formquill) names it.
inline const char* const ContactName = "Veldant Software";
inline const char* const ContactEmail = "formquill@users.noreply.github.com";
inline const char* const ContactWeb = "https://github.com/formquill/formquill";
inline const char* const RightsNotice = "Copyright (C) Veldant Software. GPL-3.0-or-later.";

} // namespace fq

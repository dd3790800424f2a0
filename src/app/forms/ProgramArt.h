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
inline const char* const ContactName = "Veldant Software";
inline const char* const ContactEmail = "info@formquill.example.org";
inline const char* const ContactWeb = "https://formquill.example.org/";
inline const char* const RightsNotice = "Copyright (C) Veldant Software. All rights reserved.";

} // namespace fq

#pragma once

#include "app/prompt/Services.h"

#include <QString>

namespace fq {

// The product's two web pages, opened from the Help menus.
inline const char* const HomePageAddress = "https://formquill.example.org/";
inline const char* const SupportForumAddress = "https://formquill.example.org/support";

// Opens address in the default browser; reports a missing or failing browser itself.
void OpenURL(const QString& address, const Services& services);

} // namespace fq

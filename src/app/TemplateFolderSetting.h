#pragma once

#include <QString>

namespace fq {

// The user's template folder, chosen under Tools and read by every code
// generation in the windows. It is kept in the user's configuration folder
// (formquill/formquill.conf under $XDG_CONFIG_HOME, else ~/.config), key
// templates/folder. Empty: the built-in templates alone.
QString templateFolderSetting();

// Saves the folder as given; empty goes back to the built-in templates.
// Raises when the configuration file cannot be written.
void saveTemplateFolderSetting(const QString& folder);

// Where the setting is kept.
QString configurationFilePath();

} // namespace fq

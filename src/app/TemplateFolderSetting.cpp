/*
 * Keeps one value in an INI file that each call opens by the same path, so reads and saves meet
 * there.
 */
#include "app/TemplateFolderSetting.h"

#include "common/Error.h"

#include <QSettings>
#include <QStandardPaths>

namespace fq {

namespace {

const char* const FolderKey = "templates/folder";

} // namespace

QString configurationFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/formquill/formquill.conf";
}

QString templateFolderSetting()
{
    const QSettings settings(configurationFilePath(), QSettings::IniFormat);
    // A missing key yields an invalid QVariant, which becomes an empty string.
    return settings.value(FolderKey).toString();
}

void saveTemplateFolderSetting(const QString& folder)
{
    QSettings settings(configurationFilePath(), QSettings::IniFormat);
    if (folder.isEmpty())
        settings.remove(FolderKey);
    else
        settings.setValue(FolderKey, folder);
    // setValue() and remove() may only change memory; sync() writes now, so status() can show a
    // failure.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Error("The setting could not be saved in " + settings.fileName() + ".");
}

} // namespace fq

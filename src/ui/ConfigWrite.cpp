/*
 * Writes key/value pairs to one section of the configuration file. The first failure is shown
 * once, naming the file and the reason, and the remaining values are not written. storeSetting
 * wraps a single pair.
 */
#include "ui/ConfigWrite.h"

#include "core/Home.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "ui/Prompt.h"

#include <QDir>

namespace kzr::ui {

bool storeSettings(QWidget *parent, const QString &section,
                   const QList<QPair<QString, QString>> &values)
{
    // Values written before a failure stay written, since the loop stops only at the failing one.
    for (const auto &[key, value] : values) {
        const QString reason = kzr::core::writeProfileString(section, key, value, cf_inifile);
        // An empty reason means the write succeeded.
        if (!reason.isEmpty()) {
            prompt().error(parent, MessageTitle,
                           GetLanguageString(IndexOf("SAVING") + 1)
                               .arg(QDir::toNativeSeparators(cf_inifile), reason));
            return false;
        }
    }
    return true;
}

bool storeSetting(QWidget *parent, const QString &section, const QString &key, const QString &value)
{
    return storeSettings(parent, section, {{key, value}});
}

} // namespace kzr::ui

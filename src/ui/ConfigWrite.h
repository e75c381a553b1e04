#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace kzr::ui {

// Writes values of one section of the configuration file. A write that fails is told once,
// naming the file and the reason, and the rest is not attempted; the choice then holds only
// until the program ends. True when every value was written.
bool storeSettings(QWidget *parent, const QString &section,
                   const QList<QPair<QString, QString>> &values);
bool storeSetting(QWidget *parent, const QString &section, const QString &key,
                  const QString &value);

} // namespace kzr::ui

#pragma once

#include <QByteArray>
#include <QString>

// 8-bit text is Windows-1252, the code page of the configuration and language files.
QString FromAnsi(const QByteArray &bytes);
// Characters outside Windows-1252 become '?'.
QByteArray ToAnsi(const QString &text);

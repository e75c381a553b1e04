#pragma once

#include <QString>

// The version "a.b.c.d" recorded in a program file by its build, or "?" when the file cannot be
// read or carries no version record.
QString GetVersionInfos(const QString &path);

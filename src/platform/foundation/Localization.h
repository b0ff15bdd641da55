#pragma once

#include <QString>

// The text of a localisation key in the phone's language (English or Simplified
// Chinese tables); the key itself when no table has it.
QString localized(const QString &key);
inline QString localized(const char *key)
{
    return localized(QString::fromUtf8(key));
}

// Reads the current language's table now, from any thread (the launch reads
// it on a worker): the first lookup then finds it read.
void readCurrentTable();

// The language used for lookups ("en" or "zh-Hans"); settable for tests.
QString currentLanguage();
void setCurrentLanguage(const QString &language);

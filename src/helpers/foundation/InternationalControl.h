#pragma once

#include <QString>

// Records the interface language under "userLanguage". Texts are always looked
// up in the phone's language (see localized()); nothing reads this record back.
class InternationalControl
{
public:
    // The string table of that language as a resource path, empty when the
    // application has none.
    static QString bundle();
    static void initUserLanguage();
    static void setUserlanguage(const QString &language);
    static QString userLanguage();
};

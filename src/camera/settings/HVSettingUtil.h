#pragma once

#include "HVAllSettingObject.h"
#include "HVOptions.h"
#include "HVSettingPair.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class HVFileManagerObject;

// Class-level operations on the camera's setting values: the built-in option
// lists, the shown text of a value, clock texts, the parts of version texts, and
// a few helpers for settings and camera files. None keeps state.
class HVSettingUtil
{
public:
    HVSettingUtil() = delete;

    // Option tables and value texts.
    static HVOptions getLocalOptions();
    static QString localizationKeyForValue(const QString &value); // the value itself when unlisted
    static QString changeSettingValue(const QString &value);
    static QString turnDurationToTime(const QString &seconds);
    static QString turnNumToTime(const QString &seconds);
    static QString getSWVersion(const QString &swVersion);
    static QString getHWVersion(const QString &hwVersion);

    // The leading integer of a text, as the camera's number texts are read:
    // leading blanks, an optional sign, then digits; 0 when there is none.
    // Saturates instead of overflowing.
    static qint64 integerValue(const QString &text);

    // Text order in which runs of digits compare by their numeric value
    // ("1.0.10" after "1.0.9"); negative, zero or positive.
    static int compareNumeric(const QString &a, const QString &b);

    // Helpers for settings and files.
    static QString getDianImageName(const QString &value, const QString &type); // empty: no image
    static QImage getDianImage(const QString &value, const QString &type);
    static int getIndexFromArr(const QStringList &values, const QString &shownText);
    static HVAllSettingObject getAllSettingObjectFromRequestValue(const HVSettingPairs &settings);
    static QMap<QString, QStringList> getAllSettingValue(const HVSettingPairs &settings);
    static HVOptions getOptions(const HVSettingPairs &settings);
    static std::optional<HVSettingPair> getDefFromSettingmutArr(const HVSettingPairs &settings);
    static std::optional<HVSettingPair> getWhileRecordFromSettingmutArr(const HVSettingPairs &settings);
    static QString countGMK(qint64 size);
    static QList<std::shared_ptr<HVFileManagerObject>> filterMainStream(const QStringList &paths);
    static QImage originImageScaleToSize(const QImage &image, int width, int height);

    template <typename T> static QList<QList<T>> oneDimTurnDoubleDim(const QList<T> &list)
    {
        QList<QList<T>> rows;
        for (qsizetype i = 0; i < list.size(); i += 3)
            rows.append(list.mid(i, 3));
        return rows;
    }
};

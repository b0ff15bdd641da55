/*
 * Supplies the built-in option lists and the text conversions around camera values: display names,
 * durations, version parts and number comparison. The conversions accept whatever text arrives and
 * fall back to a usable result instead of reporting an error: an unknown value is shown as it is,
 * and a text without a number counts as 0. Everything numeric goes through integerValue, except
 * compareNumeric, which compares digits directly and so has no size limit.
 */
#include "HVSettingUtil.h"

#include "Localization.h"

#include <QRegularExpression>
#include <limits>

namespace {

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

// Pads to at least two digits and never cuts: 7 gives "07" and 123 gives "123". It expects no
// negative number, which secondsOf ensures.
QString twoDigits(qint64 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

// A second count from a camera or file text; a negative count is no duration.
qint64 secondsOf(const QString &text)
{
    return qMax<qint64>(0, HVSettingUtil::integerValue(text));
}

} // namespace

// These are the camera's own untranslated texts. Those with a display name are matched exactly by
// the table in keyForValue, so changing a letter or a space here makes the picker show the raw
// text.
HVOptions HVSettingUtil::getLocalOptions()
{
    HVOptions o;
    o.video_resolution = list({"1920x1080 60P 16:9", "1920x1080 30P 16:9", "1920x1080 48P 16:9", "1920x1080 24P 16:9",
                               "1280x960 60P 4:3", "1280x960 48P 4:3", "1280x720 60P 16:9", "1280x720 48P 16:9",
                               "1280x720 120P 16:9", "848x480 240P 16:9"});
    // Runs parallel to the list above, with 60, 30, 120 and 240 frames replaced by 50, 25, 100 and
    // 200; the 48 and 24 entries are the same in both.
    o.video_resolution_pal = list({"1920x1080 50P 16:9", "1920x1080 25P 16:9", "1920x1080 48P 16:9",
                                   "1920x1080 24P 16:9", "1280x960 50P 4:3", "1280x960 48P 4:3", "1280x720 50P 16:9",
                                   "1280x720 48P 16:9", "1280x720 100P 16:9", "848x480 200P 16:9"});
    o.video_stamp = list({"off", "date", "time", "date/time"});
    o.video_quality = list({"S.Fine", "Fine", "Normal"});
    o.photo_size = list({"16M (4608x3456 4:3)", "13M (4128x3096 4:3)", "8M (3264x2448 4:3)", "5M (2560x1920 4:3)"});
    o.photo_stamp = list({"off", "date", "time", "date/time"});
    o.video_standard = list({"NTSC", "PAL"});
    o.preview_status = list({"on", "off"});
    o.buzzer_ring = list({"on", "off"});
    o.buzzer_volume = list({"high", "low", "mute"});
    o.capture_default_mode =
        list({"precise quality", "precise quality cont.", "precise self quality", "burst quality"});
    o.system_default_mode = list({"capture", "record"});
    o.precise_cont_time = list({"0.5 sec", "1.0 sec", "2.0 sec", "5.0 sec", "10.0 sec", "30.0 sec", "60.0 sec"});
    o.burst_capture_number = list({"3 p / s", "5 p / s", "7 p / s", "7 p / 2s"});
    o.meter_mode = list({"center", "average", "spot"});
    o.video_output_dev_type = list({"hdmi", "tv", "off"});
    o.led_mode = list({"all enable", "all disable", "status enable"});
    o.auto_low_light = list({"on", "off"});
    o.loop_record = list({"on", "off"});
    o.warp_enable = list({"on", "off"});
    o.auto_power_off = list({"off", "3 minutes", "5 minutes", "10 minutes"});
    o.start_wifi_while_booted = list({"on", "off"});
    o.video_output_status = list({"on", "off"});
    o.restore_factory_settings = list({"on", "off"});
    return o;
}

namespace {

// The localisation key of a camera value, or a null text when it is shown as is.
QString keyForValue(const QString &value)
{
    // Exact, case-sensitive texts of the camera; some keys are the value itself.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("on"), QStringLiteral("set_on")},
        {QStringLiteral("off"), QStringLiteral("set_off")},
        {QStringLiteral("S.Fine"), QStringLiteral("videoquality_superfine")},
        {QStringLiteral("Fine"), QStringLiteral("videoquality_fine")},
        {QStringLiteral("Normal"), QStringLiteral("videoquality_normal")},
        {QStringLiteral("date"), QStringLiteral("date")},
        {QStringLiteral("time"), QStringLiteral("time")},
        {QStringLiteral("date/time"), QStringLiteral("date/time")},
        {QStringLiteral("high"), QStringLiteral("buzzer_volume_high")},
        {QStringLiteral("low"), QStringLiteral("buzzer_volume_low")},
        {QStringLiteral("mute"), QStringLiteral("buzzer_volume_mute")},
        {QStringLiteral("center"), QStringLiteral("meter_center")},
        {QStringLiteral("average"), QStringLiteral("meter_average")},
        {QStringLiteral("spot"), QStringLiteral("meter_spot")},
        {QStringLiteral("precise quality"), QStringLiteral("single_pic")},
        {QStringLiteral("precise quality cont."), QStringLiteral("precise quality cont.")},
        {QStringLiteral("precise self quality"), QStringLiteral("precise self quality")},
        {QStringLiteral("burst quality"), QStringLiteral("burst quality")},
        {QStringLiteral("capture"), QStringLiteral("capture")},
        {QStringLiteral("record"), QStringLiteral("record")},
        {QStringLiteral("sd_hc"), QStringLiteral("sd_hc")},
        {QStringLiteral("sd_xc"), QStringLiteral("sd_xc")},
        {QStringLiteral("none"), QStringLiteral("none")},
        {QStringLiteral("sd_error"), QStringLiteral("sd_error")},
        {QStringLiteral("status_error"), QStringLiteral("status_error")},
        {QStringLiteral("slot_error"), QStringLiteral("slot_error")},
        {QStringLiteral("all enable"), QStringLiteral("all enable")},
        {QStringLiteral("all disable"), QStringLiteral("all disable")},
        {QStringLiteral("status enable"), QStringLiteral("status enable")},
    };
    // The first exact match wins. The null text after the loop marks an unknown value, which is
    // why the callers test isNull.
    for (const auto &entry : table) {
        if (entry.first == value)
            return entry.second;
    }
    return QString();
}

} // namespace

QString HVSettingUtil::localizationKeyForValue(const QString &value)
{
    const QString key = keyForValue(value);
    return key.isNull() ? value : key;
}

QString HVSettingUtil::changeSettingValue(const QString &value)
{
    const QString key = keyForValue(value);
    // An unknown value, such as a resolution, bypasses the translation and is returned unchanged.
    return key.isNull() ? value : localized(key);
}

// Minutes are not carried into hours: "3725" gives "62:05". Use turnNumToTime where hours are
// wanted.
QString HVSettingUtil::turnDurationToTime(const QString &seconds)
{
    const qint64 n = secondsOf(seconds);
    if (n < 60)
        return QStringLiteral("00:") + twoDigits(n);
    return twoDigits(n / 60) + QLatin1Char(':') + twoDigits(n % 60);
}

QString HVSettingUtil::turnNumToTime(const QString &seconds)
{
    const qint64 n = secondsOf(seconds);
    if (n < 60)
        return QStringLiteral("00:00:") + twoDigits(n);
    if (n < 3600)
        return QStringLiteral("00:") + twoDigits(n / 60) + QLatin1Char(':') + twoDigits(n % 60);
    const qint64 h = n / 3600;
    // For 3725, h is 1 and rest is 125, which gives "01:02:05". Hours may grow beyond two digits.
    const qint64 rest = n - 3600 * h;
    return twoDigits(h) + QLatin1Char(':') + twoDigits(rest / 60) + QLatin1Char(':') + twoDigits(rest % 60);
}

QString HVSettingUtil::getSWVersion(const QString &swVersion)
{
    // The camera writes model_version_build; a text without "_" is taken as the
    // bare version rather than failing.
    const QStringList parts = swVersion.split(QLatin1Char('_'));
    // Only the second part counts, so anything after another "_" is ignored.
    return parts.size() >= 2 ? parts.at(1) : swVersion;
}

// Keeps the digits after the last comma. Without a comma all digits run together, so "V1.2" gives
// "12".
QString HVSettingUtil::getHWVersion(const QString &hwVersion)
{
    static const QRegularExpression notDigitOrComma(QStringLiteral("[^0-9,]"));
    QString digits = hwVersion;
    digits.remove(notDigitOrComma);
    // Splitting always yields at least one part, even for an empty text, so constLast has an
    // element to return.
    return digits.split(QLatin1Char(',')).constLast();
}

// Reads a leading whole number and ignores what follows: " 42abc" gives 42, "-5" gives -5, and
// "abc" or an empty text gives 0.
qint64 HVSettingUtil::integerValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    // At most one sign is taken; in "--5" the second one ends the number and the result is 0.
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, because signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still fits and an 8 does not; the result then stays at the limit for
        // its sign.
        if (value > (kMax - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : kMax;
        value = value * 10 + digit;
    }
    // The value is at most kMax here, so negating it cannot overflow.
    return negative ? -value : value;
}

// Returns -1, 0 or 1. Digit runs compare as whole numbers, so "1.0.9" comes before "1.0.10", where
// a plain text compare would put it after.
int HVSettingUtil::compareNumeric(const QString &a, const QString &b)
{
    // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts, whose
    // codes do not compare by value with these.
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && isDigit(a.at(ei)))
                ++ei;
            while (ej < b.size() && isDigit(b.at(ej)))
                ++ej;
            // Compare the runs by value without converting: drop leading zeros,
            // then the longer run is larger, then digit by digit.
            qsizetype si = i;
            qsizetype sj = j;
            // Stops before the last digit, so a run of zeros still keeps one: "00" compares as
            // "0", and "007" equals "7".
            while (si < ei - 1 && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj < ej - 1 && b.at(sj) == QLatin1Char('0'))
                ++sj;
            const qsizetype li = ei - si;
            const qsizetype lj = ej - sj;
            if (li != lj)
                return li < lj ? -1 : 1;
            for (qsizetype k = 0; k < li; ++k) {
                if (a.at(si + k) != b.at(sj + k))
                    return a.at(si + k) < b.at(sj + k) ? -1 : 1;
            }
            // Each index moves past its own run; equal values can have runs of different length
            // because of leading zeros.
            i = ei;
            j = ej;
            continue;
        }
        // Reached when at least one side is not a digit. Characters compare by code, so "." comes
        // before any digit.
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    // All compared parts were equal, so the text with something left is the larger: "1.0" comes
    // before "1.0.1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

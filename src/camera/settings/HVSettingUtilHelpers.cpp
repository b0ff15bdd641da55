// The helpers of HVSettingUtil for battery icons, setting lists and camera
// file paths.
#include "HVSettingUtil.h"

#include "HVFileManagerObject.h"

#include <QHash>

namespace {

QString textOf(const QVariant &value)
{
    return value.toString();
}

// Walks the list in order and returns a copy of the first pair with that name, so later pairs of
// the same name are ignored. No match, an empty list included, gives nullopt.
std::optional<HVSettingPair> firstNamed(const HVSettingPairs &settings, const QString &name)
{
    for (const HVSettingPair &pair : settings) {
        if (pair.name == name)
            return pair;
    }
    return std::nullopt;
}

} // namespace

// The type decides how the value is read: "battery" looks the text up in a table, while the three
// adapter and status types use only the sign of its number. Any other type gives an empty name.
QString HVSettingUtil::getDianImageName(const QString &value, const QString &type)
{
    if (type == QLatin1String("battery")) {
        // The lookup matches the whole text, so "4" gives "dian_three", while "04" or "5" finds no
        // entry and gives an empty name.
        static const QHash<QString, QString> levels = {
            {QStringLiteral("4"), QStringLiteral("dian_three")},
            {QStringLiteral("3"), QStringLiteral("dian_two")},
            {QStringLiteral("2"), QStringLiteral("dian_one")},
            {QStringLiteral("1"), QStringLiteral("dian_zero")},
        };
        return levels.value(value);
    }
    if (type == QLatin1String("adapter") || type == QLatin1String("adapter_status") ||
        type == QLatin1String("battery_status")) {
        // integerValue answers 0 for a text without digits, so an empty value takes the same
        // branch as "0" and gives "dian_chongdian". "1" gives "dian_chatou" and "-1" gives
        // "dian_null".
        const qint64 n = integerValue(value);
        if (n > 0)
            return QStringLiteral("dian_chatou");
        if (n == 0)
            return QStringLiteral("dian_chongdian");
        return QStringLiteral("dian_null");
    }
    return QString();
}

QImage HVSettingUtil::getDianImage(const QString &value, const QString &type)
{
    const QString name = getDianImageName(value, type);
    // An empty name is caught before the path is built, otherwise ":/images/.png" would be asked
    // for. The caller then gets a null image.
    return name.isEmpty() ? QImage() : QImage(QStringLiteral(":/images/") + name + QStringLiteral(".png"));
}

// Turns each raw value into its shown text with changeSettingValue and compares that, so shownText
// must be in the form the user sees. The first match wins. 0 also stands for "not found", even for
// an empty list, so a caller must check the list before indexing with the result.
int HVSettingUtil::getIndexFromArr(const QStringList &values, const QString &shownText)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (changeSettingValue(values.at(i)) == shownText)
            return int(i);
    }
    return 0;
}

HVAllSettingObject HVSettingUtil::getAllSettingObjectFromRequestValue(const HVSettingPairs &settings)
{
    HVAllSettingObject object;
    for (const HVSettingPair &pair : settings) {
        // A null pointer means the object has no field for this name, and the pair is skipped.
        // When a name comes twice, the later value overwrites the earlier one.
        if (QString *field = object.fieldForSetting(pair.name))
            *field = textOf(pair.value);
    }
    return object;
}

// Sorts the settings into sections for display. The leading letter of each section name and of
// each entry carries the order: QMap keeps its keys sorted, and the entries are sorted at the end.
// A "video_quality" of "Fine" becomes "AFine" under "A视频", so the first character of an entry is
// never part of the value.
QMap<QString, QStringList> HVSettingUtil::getAllSettingValue(const HVSettingPairs &settings)
{
    const QString video = QStringLiteral("A视频");
    const QString photo = QStringLiteral("B拍照");
    const QString camera = QStringLiteral("C相机");
    const QString device = QStringLiteral("D设备");
    const QString about = QStringLiteral("E关于");

    struct Entry
    {
        QString section;
        QString letter;
    };
    // Letters must stay unique within a section, since they alone fix the row order. "C相机" leaves
    // out G here because a placeholder added below takes it.
    static const QHash<QString, Entry> entries = {
        {QStringLiteral("video_quality"), {video, QStringLiteral("A")}},
        {QStringLiteral("video_stamp"), {video, QStringLiteral("B")}},
        {QStringLiteral("video_resolution"), {video, QStringLiteral("C")}},
        {QStringLiteral("video_standard"), {video, QStringLiteral("D")}},
        {QStringLiteral("meter_mode"), {video, QStringLiteral("E")}},
        {QStringLiteral("photo_size"), {photo, QStringLiteral("A")}},
        {QStringLiteral("capture_default_mode"), {photo, QStringLiteral("B")}},
        {QStringLiteral("system_default_mode"), {photo, QStringLiteral("C")}},
        {QStringLiteral("photo_stamp"), {photo, QStringLiteral("D")}},
        {QStringLiteral("preview_status"), {camera, QStringLiteral("A")}},
        {QStringLiteral("auto_low_light"), {camera, QStringLiteral("B")}},
        {QStringLiteral("loop_record"), {camera, QStringLiteral("C")}},
        {QStringLiteral("warp_enable"), {camera, QStringLiteral("D")}},
        {QStringLiteral("start_wifi_while_booted"), {camera, QStringLiteral("E")}},
        {QStringLiteral("buzzer_volume"), {camera, QStringLiteral("F")}},
        {QStringLiteral("led_mode"), {camera, QStringLiteral("H")}},
        {QStringLiteral("camera_clock"), {camera, QStringLiteral("I")}},
        {QStringLiteral("auto_power_off"), {camera, QStringLiteral("J")}},
        {QStringLiteral("hw_version"), {device, QStringLiteral("A")}},
        {QStringLiteral("sw_version"), {device, QStringLiteral("B")}},
    };

    // All five sections are created up front, so the result holds each of them even when settings
    // is empty.
    QMap<QString, QStringList> sections = {{video, {}}, {photo, {}}, {camera, {}}, {device, {}}, {about, {}}};
    for (const HVSettingPair &pair : settings) {
        const auto it = entries.constFind(pair.name);
        // Names missing from the table are dropped. A name that comes twice adds two entries with
        // the same letter, and the sort then orders those by their values.
        if (it != entries.constEnd())
            sections[it->section].append(it->letter + textOf(pair.value));
    }
    // The "Nothing" rows are placeholders added whatever the camera sent. "GNothing" ends up
    // between the F and H rows after the sort, which is why it may be appended last. A setting the
    // camera leaves out gets no placeholder, so the rows after it move up.
    sections[camera].append(QStringLiteral("GNothing"));
    sections[device] << QStringLiteral("CNothing") << QStringLiteral("DNothing") << QStringLiteral("ENothing");
    sections[about] << QStringLiteral("ANothing") << QStringLiteral("BNothing") << QStringLiteral("CNothing")
                    << QStringLiteral("DNothing");
    // The loop takes references, so each list is sorted in place inside the map.
    for (QStringList &entriesOfSection : sections)
        entriesOfSection.sort();
    return sections;
}

HVOptions HVSettingUtil::getOptions(const HVSettingPairs &settings)
{
    HVOptions options;
    for (const HVSettingPair &pair : settings) {
        // Points at the list to fill, and stays null for every setting but the two handled here.
        // If one of them comes twice, the later list replaces the earlier.
        QStringList *target = nullptr;
        if (pair.name == QLatin1String("video_resolution"))
            target = &options.video_resolution;
        else if (pair.name == QLatin1String("video_quality"))
            target = &options.video_quality;
        if (!target)
            continue;
        // The camera writes "name:value#value#..."; a text without ":" holds no list.
        const QString text = textOf(pair.value);
        // Only the first colon separates the name, so "video_resolution:1920x1080 16:9#1280x720
        // 16:9" gives "1920x1080 16:9" and "1280x720 16:9". A text ending right after the colon
        // gives a list with one empty string, not an empty list.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        *target = colon < 0 ? QStringList() : text.mid(colon + 1).split(QLatin1Char('#'));
    }
    return options;
}

std::optional<HVSettingPair> HVSettingUtil::getDefFromSettingmutArr(const HVSettingPairs &settings)
{
    return firstNamed(settings, QStringLiteral("std_def_video"));
}

std::optional<HVSettingPair> HVSettingUtil::getWhileRecordFromSettingmutArr(const HVSettingPairs &settings)
{
    return firstNamed(settings, QStringLiteral("stream_while_record"));
}

// The size is taken in K. Whole-number division drops the remainder: 1023 gives "1023K", 1024 and
// 2047 both give "1M". M is the largest unit, so 2097152 gives "2048M".
QString HVSettingUtil::countGMK(qint64 size)
{
    if (size < 1024)
        return QString::number(size) + QLatin1Char('K');
    return QString::number(size / 1024) + QLatin1Char('M');
}

// Builds unselected records for the paths that stay, walking from the last to the first, so the
// result is in reverse order of the input.
QList<std::shared_ptr<HVFileManagerObject>> HVSettingUtil::filterMainStream(const QStringList &paths)
{
    QList<std::shared_ptr<HVFileManagerObject>> records;
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        const QString &path = paths.at(i);
        const QStringList fields = path.split(QLatin1Char('.'));
        // A path is left out only when the text after its first dot is exactly "mp4" and the whole
        // path is 38 characters long; an mp4 path of another length stays. The count is tested
        // first because a path without a dot has no second field to read.
        const bool mainStreamVideo = fields.size() > 1 && fields.at(1) == QLatin1String("mp4") && path.size() == 38;
        if (mainStreamVideo)
            continue;
        auto record = std::make_shared<HVFileManagerObject>();
        record->path = path;
        record->isSelect = false;
        records.append(record);
    }
    return records;
}

QImage HVSettingUtil::originImageScaleToSize(const QImage &image, int width, int height)
{
    // A null image or a size that is not positive gives a null image. Otherwise the result has
    // exactly the given size, and the picture is stretched if its proportions differ.
    if (image.isNull() || width <= 0 || height <= 0)
        return QImage();
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

/*
 * Turns camera folder listings into photo and video records and keeps a low-resolution copy and
 * its main video together as one record. appendFolderListing filters the entries, has make and
 * fill build the records, and swaps a main video's record for a paired one when its copy turns up
 * later in the listing. Each entry is a map with a single key, the file name, whose text starts
 * with the size and carries the time after a "|". Sorting is a separate step, and the archive form
 * holds just the path and the selection.
 */
#include "HVFileManagerObject.h"

#include "HVFileUtilPlus.h"

#include "BoundedDataStream.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>

namespace {

constexpr quint32 kArchiveMagic = 0x48564631; // "HVF1"

qint64 leadingSize(const QString &valueText)
{
    // The size is the number before the first blank (the digits it starts
    // with); anything else reads as 0.
    qint64 size = 0;
    for (const QChar c : valueText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Stops before the next step could overflow, since the limit leaves room for one more
        // digit of up to 9. An overlong number keeps the digits read so far.
        if (size > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        size = size * 10 + (c.unicode() - '0');
    }
    return size;
}

// The text between the first "|" and the next one (or the end).
QString timeOf(const QString &valueText)
{
    // For example, "120 bytes|2020-01-01 10:00:00|x" gives "2020-01-01 10:00:00"; without any "|"
    // the time is empty.
    const qsizetype first = valueText.indexOf(QLatin1Char('|'));
    if (first < 0)
        return QString();
    const qsizetype second = valueText.indexOf(QLatin1Char('|'), first + 1);
    return valueText.mid(first + 1, second < 0 ? -1 : second - first - 1);
}

} // namespace

HVFileManagerObject::HVFileManagerObject(const QVariantMap &entry, const QString &listingParam, qint64 sizeMainArg,
                                         bool isPhoto, bool hasThum)
{
    fill(entry, directoryOfListing(listingParam), sizeMainArg, isPhoto, hasThum);
}

// For a photo the duration and the main-file fields are left untouched. A video without a copy is
// its own main file. With a copy, the plain fields describe the copy and the main fields the full
// file, whose size must be passed in because the entry only carries the copy's.
void HVFileManagerObject::fill(const QVariantMap &entry, const QString &directory, qint64 sizeMainArg, bool isPhoto,
                               bool hasThum)
{
    const QString entryName = entry.isEmpty() ? QString() : entry.constBegin().key();
    const QString valueText = entry.isEmpty() ? QString() : entry.constBegin().value().toString();

    name = entryName;
    path = directory + QLatin1Char('/') + entryName;
    size = leadingSize(valueText);
    time = timeOf(valueText);
    isSelect = false;
    isLoaded = false;
    if (isPhoto)
        return;

    duration = QStringLiteral("0");
    if (hasThum) {
        nameMain = mainNameOfCopy(entryName);
        pathMain = directory + QLatin1Char('/') + nameMain;
        sizeMain = sizeMainArg;
    } else {
        nameMain = name;
        pathMain = path;
        sizeMain = size;
    }
}

ThumbTarget *HVFileManagerObject::imgView() const
{
    return m_imgView.get();
}

void HVFileManagerObject::setImgView(ThumbTarget *view)
{
    m_imgView = view;
}

QByteArray HVFileManagerObject::archivedData() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Pins the encoding, so building against a newer Qt does not change the bytes written.
    out.setVersion(QDataStream::Qt_6_0);
    QVariantMap keyed;
    keyed.insert(QStringLiteral("Path"), path);
    keyed.insert(QStringLiteral("IsSelect"), isSelect);
    out << kArchiveMagic << keyed;
    return data;
}

std::optional<HVFileManagerObject> HVFileManagerObject::fromArchivedData(const QByteArray &data)
{
    BoundedDataStream in(data);
    quint32 magic = 0;
    QVariantMap keyed;
    // The magic is compared before the map is read, so foreign data is refused without being
    // parsed as a map.
    if (!in.read(&magic) || magic != kArchiveMagic || !in.read(&keyed))
        return std::nullopt;
    // Name, size, time and the main-file fields are not archived and keep their defaults in a
    // restored record.
    HVFileManagerObject record;
    record.path = keyed.value(QStringLiteral("Path")).toString();
    record.isSelect = keyed.value(QStringLiteral("IsSelect")).toBool();
    return record;
}

QString HVFileManagerObject::formatByteCount(qint64 bytes)
{
    return HVFileUtilPlus::formatByteCount(bytes);
}

bool HVFileManagerObject::isVideoName(const QString &fileName)
{
    return fileName.contains(QLatin1String("mp4"), Qt::CaseInsensitive);
}

// "mp4" matches in either case but "_thm" only in lower case: "A_thm.MP4" is a copy, "A_THM.MP4"
// an ordinary video.
bool HVFileManagerObject::isLowResolutionCopyName(const QString &fileName)
{
    return isVideoName(fileName) && fileName.contains(QLatin1String("_thm"));
}

QString HVFileManagerObject::mainNameOfCopy(const QString &copyName)
{
    QString main = copyName;
    return main.replace(QLatin1String("_thm."), QLatin1String("."));
}

// U+FFFD stands in for bytes that could not be decoded, so a name containing it would no longer
// match the file on the card when sent back in a command.
bool HVFileManagerObject::isListableFileName(const QString &fileName)
{
    return HVFileUtilPlus::isPlainFileName(fileName) && fileName.isValidUtf16() &&
           !fileName.contains(QChar(QChar::ReplacementCharacter));
}

// The trailing slash is part of the match: "100MEDIA/" passes, "100MEDIA" does not.
bool HVFileManagerObject::isMediaFolderName(const QString &name)
{
    // Anchored as a whole: "$" alone would also match before a final "\n".
    static const QRegularExpression mediaFolder(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{3}MEDIA/")));
    return mediaFolder.match(name).hasMatch();
}

QString HVFileManagerObject::directoryOfListing(const QString &listingParam)
{
    // "/tmp/fuse_d/DCIM/100MEDIA/ -D -S" split at "/" has the folder as its fifth field.
    const QStringList fields = listingParam.split(QLatin1Char('/'));
    // With fewer than five fields the folder is empty and the result is the media root alone.
    const QString folder = fields.size() > 4 ? fields.at(4) : QString();
    return QLatin1String(kCameraMediaRoot) + folder;
}

HVFileManagerObject::Ptr HVFileManagerObject::make(const QVariantMap &entry, const QString &directory, qint64 sizeMain,
                                                   bool isPhoto, bool hasThum)
{
    auto record = std::make_shared<HVFileManagerObject>();
    record->fill(entry, directory, sizeMain, isPhoto, hasThum);
    return record;
}

// Adds to lists that may already hold records. For "A.MP4" followed by "A_thm.MP4", the first is
// appended at index 0; the copy then finds it, empties slot 0 and is appended at index 1. Closing
// the gap leaves one record, named "A_thm.MP4" with main name "A.MP4".
void HVFileManagerObject::appendFolderListing(const QVariantList &listing, const QString &listingParam,
                                              QList<Ptr> &photos, QList<Ptr> &videos)
{
    const QString directory = directoryOfListing(listingParam);
    // Records by path, so that a copy finds its main file at once (a card of
    // 10,000 files is ordinary). A record a copy replaced leaves a gap that is
    // closed at the end, keeping the others in order.
    QHash<QString, QList<qsizetype>> byPath;
    for (qsizetype i = 0; i < videos.size(); ++i)
        byPath[videos.at(i)->path].append(i);
    // The camera paths the records stand for: a pair for its copy and its main file.
    QSet<QString> taken;
    taken.reserve(photos.size() + 2 * videos.size() + listing.size());
    for (const Ptr &record : std::as_const(photos))
        taken.insert(record->path);
    // Both paths of a pair count as taken, so listing the same folder again adds neither file a
    // second time.
    for (const Ptr &record : std::as_const(videos)) {
        taken.insert(record->path);
        taken.insert(record->pathMain);
    }
    bool gaps = false;
    for (const QVariant &element : listing) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = element.toMap();
        if (entry.size() != 1)
            continue;
        const QString fileName = entry.constBegin().key();
        if (!isListableFileName(fileName))
            continue;
        const QString path = directory + QLatin1Char('/') + fileName;
        if (taken.contains(path))
            continue; // listed before: the first entry's record stands
        if (!isVideoName(fileName)) {
            taken.insert(path);
            photos.append(make(entry, directory, 0, true, false));
            continue;
        }
        if (!isLowResolutionCopyName(fileName)) {
            taken.insert(path);
            byPath[path].append(videos.size());
            // The 0 goes unused: without a copy, fill takes the main size from the entry itself.
            videos.append(make(entry, directory, 0, false, false));
            continue;
        }
        const QString mainPath = directory + QLatin1Char('/') + mainNameOfCopy(fileName);
        const auto found = byPath.find(mainPath);
        if (found == byPath.end() || found->isEmpty())
            continue; // the copy joins only a main file listed before it
        // Taking the index out of the hash keeps a later entry from claiming the slot that is
        // emptied here.
        const qsizetype index = found->takeFirst();
        // Must be read before the reset, as the main file's size is held by the record being
        // dropped.
        const qint64 mainSize = videos.at(index)->sizeMain;
        videos[index].reset();
        gaps = true;
        taken.insert(path);
        auto record = make(entry, directory, mainSize, false, true);
        byPath[path].append(videos.size());
        videos.append(std::move(record));
    }
    // The positions in byPath hold only while emptied slots stay in place, so removal has to wait
    // until the whole listing is processed.
    if (gaps)
        videos.removeIf([](const Ptr &record) { return !record; });
}

void HVFileManagerObject::sortByTimeThenName(QList<Ptr> &records)
{
    // Times are compared as text, which puts the newest first only if they are written from year
    // down to second at fixed width. Equal times fall back to the name, also descending, so
    // "ZRVK0002.MP4" comes before "ZRVK0001.MP4". The list must hold no null records, since both
    // are dereferenced.
    std::stable_sort(records.begin(), records.end(), [](const Ptr &a, const Ptr &b) {
        if (a->time != b->time)
            return a->time > b->time;
        return a->name > b->name;
    });
}

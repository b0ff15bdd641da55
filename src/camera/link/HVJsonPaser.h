#pragma once

#include "ParsedJson.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

// Splits the camera's command stream (JSON objects written back to back, with
// nothing between them but an object's closing brace) into objects, and reads
// the camera's loosely typed numbers. Each object is read once, into a
// ParsedJson; it becomes a QVariantMap (replyMap) only where one is handed on.
class HVJsonPaser
{
public:
    // Where a split stopped, so the next one goes on from there: each byte
    // is read a bounded number of times however the stream is cut and
    // whatever it holds.
    struct ScanState
    {
        qsizetype pos = 0;    // next byte where an object may begin
        qsizetype start = -1; // first byte of the object being read, -1 when none
        // That object as read so far, and how far that is.
        std::shared_ptr<ParsedJsonReading> reading;
        qsizetype readTo = 0;
        // Objects found open around a byte the grammar could not take fail at
        // that same byte: they are passed over unread. Stream offsets,
        // ascending, one list per such byte.
        struct Damaged
        {
            std::vector<qint64> starts;
            size_t next = 0;
        };
        std::vector<Damaged> damaged;
        qint64 offset = 0;    // stream offset of the buffer's first byte
        qint64 bytesRead = 0; // bytes the grammar has read, repeats included
    };

    // An object that is JSON but for bytes inside its strings that are not
    // UTF-8 (a file name written in Latin-1, a surrogate pair in CESU-8): it
    // is not handed on, but its members can still be looked at (its
    // "msg_id"), so that what waited for it is not left waiting.
    struct Refused
    {
        qsizetype before; // it came before objects[before]
        ParsedJson object;
    };

    struct SplitResult
    {
        QList<ParsedJson> objects; // every complete object, in order
        QList<Refused> refused;    // the refused ones, with their places among them
        // Objects passed over as damaged (a byte the grammar could not take),
        // with their places among the others: their bytes in the buffer, from
        // the opening brace up to where reading stopped, so that what waited
        // for one (its "msg_id" may be readable) is not left waiting.
        struct Damaged
        {
            qsizetype before; // it came before objects[before]
            qsizetype start;  // offset in the buffer given to split
            qsizetype length;
        };
        QList<Damaged> damaged;
        qsizetype consumed = 0; // bytes at the front that the caller drops
        bool more = false;      // stopped at maxObjects or maxScanBytes with bytes left to scan
    };

    // An object whose "param" is a list also carries its own text under this
    // key, so readers that need the camera's member order can have it.
    static constexpr const char *kReplyTextKey = "reply_text";
    // A file listing's entries, which stay parsed in the reply map until read.
    static constexpr const char *kListingKey = "listing";

    // An object that grows past this without closing is taken as garbage.
    static constexpr qsizetype kMaxObjectSize = 8 * 1024 * 1024;

    // The objects found in data, in order, as reply maps. Stray bytes between
    // objects are skipped; an object the grammar refuses is dropped without
    // stopping the objects after it (below).
    static QList<QVariantMap> paserData(const QByteArray &data);

    // The map an object is handed on as: its members in Qt's form, its text
    // under kReplyTextKey when its "param" is a list, and a "listing" or
    // "param" array left parsed (a QVariant holding a ParsedJson that
    // converts to QVariantList on toList()), so thousands of entries or
    // settings are turned into maps only by the reader that wants them.
    static QVariantMap replyMap(const ParsedJson &object);

    // A refused reply whose only text that is not UTF-8 stands in entries of
    // its "listing" or "param" list (a file name in Latin-1 on the card, a
    // network name set so): the same reply without those entries, which
    // leftOut names (a listing entry by its name, bytes that are not UTF-8
    // as \xNN; a setting by its name only, as its value may be a secret).
    // Invalid when such text stands anywhere else ("msg_id", "rval", a
    // member's name): that reply cannot be read.
    static ParsedJson withoutEntriesThatAreNotUtf8(const ParsedJson &refused, QStringList *leftOut);

    // Incremental form of paserData: scans buffer from state, returns the
    // complete objects and how many leading bytes the caller must drop. state
    // is left relative to the buffer after that drop. With maxObjects above 0
    // it stops after that many objects (more tells whether bytes are left).
    //
    // Reading goes from one "{" to the next. An object is read as its bytes
    // come, however slowly. A damaged one (a byte the grammar cannot take: a
    // stray quote, a missing brace) is dropped and reading goes on from the
    // next "{" after its first byte, so every complete object behind it is
    // read, even one its open string swallowed. One whose strings hold bytes
    // that are not UTF-8 is read to its end and reported in refused, and
    // reading goes on from the next "{" after its first byte in the same way.
    // An object nested deeper than ParsedJson::kMaxDepth is skipped whole. One
    // that grows past maxObjectSize without closing is dropped with all it
    // holds. Objects open around a damaged byte are never read again, so
    // reading stays linear in the bytes whatever they are. maxObjects counts
    // refused objects too. With maxScanBytes above 0 it also stops between
    // objects once it has gone that far into the buffer (a flood of "{"
    // holds no object to count).
    static SplitResult split(const QByteArray &buffer, ScanState *state = nullptr,
                             qsizetype maxObjectSize = kMaxObjectSize, int maxObjects = 0, qsizetype maxScanBytes = 0);

    // Where an unfinished object starts in a buffer split with state, -1 when
    // none is open.
    static qsizetype openObjectStart(const ScanState &state) { return state.start; }

    // The camera sends numbers both as JSON numbers and as numeric texts
    // ("msg_id":"1025", "size":"12345"). Takes the leading integer of either,
    // saturating at the type's limits; fallback when there is none.
    static qint64 integerValue(const QVariant &value, qint64 fallback = 0);
    static int intValue(const QVariant &value, int fallback = 0);
    // True when value holds a number or a text that starts with one.
    static bool hasInteger(const QVariant &value);
};

#pragma once

#include "ParsedJson.h"

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QVariantMap>

// Splits the camera's command stream (JSON objects written back to back, with
// nothing between them but an object's closing brace) into objects, and reads
// the camera's loosely typed numbers. Each object is read once, into a
// ParsedJson; it becomes a QVariantMap (replyMap) only where one is handed on.
class HVJsonPaser
{
public:
    // Where a split stopped inside an unfinished object, so the next read
    // resumes there instead of scanning the whole object again.
    struct ScanState
    {
        qsizetype pos = 0;    // next byte to look at
        qsizetype start = -1; // first byte of the open object, -1 when none
        int depth = 0;
        bool inString = false;
        bool escape = false;
        // The open object as read so far, while every byte of it is JSON;
        // empty when it is scanned brace by brace instead.
        std::shared_ptr<ParsedJsonReading> reading;
    };

    struct SplitResult
    {
        QList<ParsedJson> objects; // every complete object, in order
        qsizetype consumed = 0;    // bytes at the front that the caller drops
        bool more = false;         // stopped at maxObjects with bytes left to scan
    };

    // An object whose "param" is a list also carries its own text under this
    // key, so readers that need the camera's member order can have it.
    static constexpr const char *kReplyTextKey = "reply_text";
    // A file listing's entries, which stay parsed in the reply map until read.
    static constexpr const char *kListingKey = "listing";

    // An object that grows past this without closing is taken as garbage.
    static constexpr qsizetype kMaxObjectSize = 8 * 1024 * 1024;

    // The objects found in data, in order, as reply maps. Braces inside
    // strings do not count, stray bytes between objects are skipped and an
    // object that is not valid JSON is dropped without stopping the objects
    // after it.
    static QList<QVariantMap> paserData(const QByteArray &data);

    // The map an object is handed on as: its members in Qt's form, its text
    // under kReplyTextKey when its "param" is a list, and a "listing" array
    // left parsed (a QVariant holding a ParsedJson that converts to
    // QVariantList on toList()), so thousands of entries are turned into maps
    // only by the reader that wants them.
    static QVariantMap replyMap(const ParsedJson &object);

    // Incremental form of paserData: scans buffer from state, returns the
    // complete objects and how many leading bytes the caller must drop. state
    // is left relative to the buffer after that drop. With maxObjects above 0
    // it stops after that many objects (more tells whether bytes are left).
    static SplitResult split(const QByteArray &buffer, ScanState *state = nullptr,
                             qsizetype maxObjectSize = kMaxObjectSize, int maxObjects = 0);

    // Where an unfinished object starts in a buffer split with state, -1 when
    // none is open.
    static qsizetype openObjectStart(const ScanState &state) { return state.depth > 0 ? state.start : -1; }

    // The camera sends numbers both as JSON numbers and as numeric texts
    // ("msg_id":"1025", "size":"12345"). Takes the leading integer of either,
    // saturating at the type's limits; fallback when there is none.
    static qint64 integerValue(const QVariant &value, qint64 fallback = 0);
    static int intValue(const QVariant &value, int fallback = 0);
    // True when value holds a number or a text that starts with one.
    static bool hasInteger(const QVariant &value);
};

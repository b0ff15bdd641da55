// The command-stream reader on long streams in random chunks (its cost per
// byte should not grow with the stream); the reader on the camera's mixed
// stream (replies, events, 1-5 MB listings in TCP-sized pieces) side by side
// with one QJsonDocument::fromJson per object and a plain byte scan of the same
// bytes; the listing's "_thm" pairing at growing card sizes; and a 4 MB
// thumbnail transfer through the link against a plain socket read loop.
//
//   bench_link_splitter --benchmark_filter='CameraStream|Pairing'
//
// Compare the MB/s ("bytes_per_second") of BM_CameraStreamReader with
// BM_CameraStreamFromJsonPerObject (the goal: at least as fast).
// BM_CameraStreamReaderHandedOn adds what the link does with every object it
// hands on: its message id read and its reply map made (listings stay parsed
// in the map until a screen reads them). BM_CameraStreamReaderToVariantMap
// also reads every listing into maps, against
// BM_CameraStreamFromJsonToVariantMap.
// That stream is over 99 % listing bytes, which the reader only checks. The
// BM_MixedStream… rows read a session where listings are a third of the
// bytes: the reader with the reply maps the link hands on
// (BM_MixedStreamReaderHandedOn) beside fromJson + toVariantMap of each
// object (BM_MixedStreamFromJsonToVariantMap), and simdjson parsing each
// object as the limit (BM_MixedStreamSimdjson).
#include "BenchmarkMain.h"
#include "HVFileManagerObject.h"
#include "HVJsonPaser.h"
#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "NotificationCenter.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <simdjson.h>

namespace {

QByteArray makeStream(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 256);
    QRandomGenerator rng(7);
    for (int i = 0; out.size() < bytes; ++i) {
        switch (rng.bounded(3)) {
        case 0:
            out += "{\"rval\":0,\"msg_id\":" + QByteArray::number(i) + ",\"param\":\"value {" + QByteArray::number(i) +
                   "}\"}";
            break;
        case 1:
            out += "{\"msg_id\":7,\"type\":\"vf_start\",\"param\":\"\\\"x\\\"\"}";
            break;
        default:
            out += "{\"rval\":0,\"msg_id\":3,\"param\":[{\"video_resolution\":\"1080P30\"},{\"photo_size\":\"12M\"}]} ";
        }
    }
    return out;
}

QList<QByteArray> chunked(const QByteArray &stream)
{
    QList<QByteArray> chunks;
    QRandomGenerator rng(11);
    for (qsizetype pos = 0; pos < stream.size();) {
        const qsizetype n = qMin<qsizetype>(1 + rng.bounded(4096), stream.size() - pos);
        chunks << stream.mid(pos, n);
        pos += n;
    }
    return chunks;
}

// Reads a stream's pieces as the link does, handing each object found to
// onObject; the number of objects found.
template <typename OnObject> qint64 splitPieces(const QList<QByteArray> &chunks, OnObject onObject)
{
    qint64 objects = 0;
    QByteArray buffer;
    HVJsonPaser::ScanState scan;
    for (const QByteArray &chunk : chunks) {
        buffer.append(chunk);
        const auto result = HVJsonPaser::split(buffer, &scan);
        buffer.remove(0, result.consumed);
        objects += result.objects.size();
        for (const ParsedJson &object : result.objects)
            onObject(object);
    }
    return objects;
}

qint64 splitPieces(const QList<QByteArray> &chunks)
{
    return splitPieces(chunks, [](const ParsedJson &) {});
}

void BM_SplitStream(benchmark::State &state)
{
    const QByteArray stream = makeStream(qsizetype(state.range(0)) * 1024 * 1024);
    const QList<QByteArray> chunks = chunked(stream);
    qint64 objects = 0;
    for (auto _ : state) {
        objects += splitPieces(chunks);
        benchmark::DoNotOptimize(objects);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["ns_per_byte"] = benchmark::Counter(double(stream.size()) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SplitStream)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The camera's stream as the link sees it: short replies and events, and now
// and then a listing of 1-5 MB (one-member objects, name -> "size|time").
QByteArray makeCameraStream(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + (6 << 20));
    QRandomGenerator rng(3);
    int id = 0;
    while (out.size() < bytes) {
        for (int i = 0; i < 200; ++i) {
            out += "{\"rval\":0,\"msg_id\":" + QByteArray::number(++id) +
                   ",\"type\":\"video_resolution\",\"param\":\"1920x1080 30P 16:9\"}";
            out += "{\"msg_id\":7,\"type\":\"battery\",\"param\":\"" + QByteArray::number(rng.bounded(100)) + "\"}";
        }
        const qsizetype listingBytes = (1 + rng.bounded(5)) << 20;
        QByteArray listing = "{\"rval\":0,\"msg_id\":1282,\"listing\":[";
        for (int n = 0; listing.size() < listingBytes; ++n) {
            if (n)
                listing += ',';
            listing += "{\"" + cameraFileName(n, QStringLiteral(".mp4"), 5).toLatin1() + "\":\"" +
                       QByteArray::number(rng.bounded(4000000000u)) + " bytes|2016-05-0" +
                       QByteArray::number(1 + n % 9) + " 10:22:" + QByteArray::number(10 + n % 50) + "\"}";
        }
        out += listing + "]}";
    }
    return out;
}

QList<QByteArray> tcpPieces(const QByteArray &stream)
{
    QList<QByteArray> chunks;
    QRandomGenerator rng(5);
    for (qsizetype pos = 0; pos < stream.size();) {
        const qsizetype n = qMin<qsizetype>(1448 * (1 + rng.bounded(45)), stream.size() - pos);
        chunks << stream.mid(pos, n);
        pos += n;
    }
    return chunks;
}

// A reply nested thousands of levels deep among the camera's replies and
// events, in TCP-sized pieces. An object nested past the limit is passed over
// once, as a whole: the MB/s stay those of the same traffic without it (Arg 0),
// whatever the depth.
void BM_CameraStreamDeepNesting(benchmark::State &state)
{
    const int levels = int(state.range(0));
    QByteArray traffic;
    for (int i = 0; i < 500; ++i) {
        traffic += "{\"rval\":0,\"msg_id\":" + QByteArray::number(i) +
                   ",\"type\":\"video_resolution\",\"param\":\"1920x1080 30P 16:9\"}";
        traffic += "{\"msg_id\":7,\"type\":\"battery\",\"param\":\"" + QByteArray::number(i % 100) + "\"}";
    }
    const QByteArray deep = levels ? "{\"rval\":0,\"msg_id\":1,\"param\":" + QByteArray("{\"a\":").repeated(levels) +
                                         "1" + QByteArray("}").repeated(levels + 1)
                                   : QByteArray();
    const QByteArray stream = traffic + deep + traffic;
    const QList<QByteArray> chunks = tcpPieces(stream);
    qint64 objects = 0;
    for (auto _ : state)
        objects += splitPieces(chunks);
    benchmark::DoNotOptimize(objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["stream_kb"] = double(stream.size()) / 1024;
}
BENCHMARK(BM_CameraStreamDeepNesting)->Arg(0)->Arg(2000)->Arg(6000)->Arg(32000)->Unit(benchmark::kMillisecond);

const QByteArray &cameraStream()
{
    static const QByteArray stream = makeCameraStream(24 << 20);
    return stream;
}

// Where each top-level object of a stream starts and how long it is.
QList<QPair<qsizetype, qsizetype>> objectSpans(const QByteArray &stream)
{
    QList<QPair<qsizetype, qsizetype>> spans;
    int depth = 0;
    bool inString = false;
    bool escape = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const char c = stream.at(i);
        if (inString) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{') {
            if (depth++ == 0)
                start = i;
        } else if (c == '}' && --depth == 0) {
            spans.append({start, i + 1 - start});
        }
    }
    return spans;
}

void BM_CameraStreamReader(benchmark::State &state)
{
    const QByteArray &stream = cameraStream();
    const QList<QByteArray> chunks = tcpPieces(stream);
    qint64 objects = 0;
    for (auto _ : state)
        objects += splitPieces(chunks);
    benchmark::DoNotOptimize(objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_CameraStreamReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// As the link uses it, as if every reply met the command it answers.
// The stream read as the link reads it, each object's message id read and
// its reply map made.
void readHandedOn(benchmark::State &state, const QByteArray &stream)
{
    const QList<QByteArray> chunks = tcpPieces(stream);
    qint64 ids = 0;
    for (auto _ : state) {
        splitPieces(chunks, [&](const ParsedJson &object) {
            ids += HVJsonPaser::intValue(object.value(u"msg_id"));
            const QVariantMap reply = HVJsonPaser::replyMap(object);
            benchmark::DoNotOptimize(reply.size());
        });
    }
    benchmark::DoNotOptimize(ids);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

void BM_CameraStreamReaderHandedOn(benchmark::State &state)
{
    readHandedOn(state, cameraStream());
}
BENCHMARK(BM_CameraStreamReaderHandedOn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every object turned whole into Qt's values, listings included: what a
// screen pays once it reads each listing (compare with
// BM_CameraStreamFromJsonToVariantMap).
void BM_CameraStreamReaderToVariantMap(benchmark::State &state)
{
    const QByteArray &stream = cameraStream();
    const QList<QByteArray> chunks = tcpPieces(stream);
    for (auto _ : state) {
        splitPieces(chunks, [](const ParsedJson &object) {
            const QVariantMap reply = HVJsonPaser::replyMap(object);
            benchmark::DoNotOptimize(reply.value(QLatin1String(HVJsonPaser::kListingKey)).toList().size());
        });
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_CameraStreamReaderToVariantMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reference: each object's bytes (found beforehand) parsed once by Qt.
void BM_CameraStreamFromJsonPerObject(benchmark::State &state)
{
    const QByteArray &stream = cameraStream();
    const QList<QPair<qsizetype, qsizetype>> spans = objectSpans(stream);
    qint64 objects = 0;
    for (auto _ : state) {
        for (const auto &span : spans) {
            const QJsonDocument doc =
                QJsonDocument::fromJson(QByteArray::fromRawData(stream.constData() + span.first, span.second));
            objects += doc.isObject();
            benchmark::DoNotOptimize(doc);
        }
    }
    benchmark::DoNotOptimize(objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_CameraStreamFromJsonPerObject)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each object parsed by Qt and turned whole into a QVariantMap (listing
// entries included): what handing every object on as a map would cost.
// Each object of the stream (its boundaries found outside the timing) parsed
// by Qt and turned whole into a QVariantMap.
void fromJsonToVariantMap(benchmark::State &state, const QByteArray &stream)
{
    const QList<QPair<qsizetype, qsizetype>> spans = objectSpans(stream);
    for (auto _ : state) {
        for (const auto &span : spans) {
            const QVariantMap map =
                QJsonDocument::fromJson(QByteArray::fromRawData(stream.constData() + span.first, span.second))
                    .object()
                    .toVariantMap();
            benchmark::DoNotOptimize(map.size());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

void BM_CameraStreamFromJsonToVariantMap(benchmark::State &state)
{
    fromJsonToVariantMap(state, cameraStream());
}
BENCHMARK(BM_CameraStreamFromJsonToVariantMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor: one pass over the same bytes.
void BM_CameraStreamByteScan(benchmark::State &state)
{
    const QByteArray &stream = cameraStream();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count(stream.cbegin(), stream.cend(), '{'));
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_CameraStreamByteScan)->Unit(benchmark::kMillisecond);

// A session as a user drives it: settings replies, events and status polls
// make two thirds of the bytes, folder listings (50-150 KB each) one third.
QByteArray makeMixedStream(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + (1 << 20));
    QRandomGenerator rng(9);
    int id = 0;
    qsizetype listed = 0;
    while (out.size() < bytes) {
        if (listed * 3 < out.size()) {
            const qsizetype listingBytes = (50 + rng.bounded(101)) << 10;
            QByteArray listing = "{\"rval\":0,\"msg_id\":1282,\"listing\":[";
            for (int n = 0; listing.size() < listingBytes; ++n) {
                if (n)
                    listing += ',';
                listing += "{\"" + cameraFileName(n, ".jpg").toLatin1() + "\":\"" +
                           QByteArray::number(rng.bounded(9000000u)) + " bytes|2016-05-0" +
                           QByteArray::number(1 + n % 9) + " 10:22:" + QByteArray::number(10 + n % 50) + "\"}";
            }
            listing += "]}";
            listed += listing.size();
            out += listing;
            continue;
        }
        switch (rng.bounded(4)) {
        case 0:
            out += "{\"rval\":0,\"msg_id\":1,\"type\":\"video_resolution\",\"param\":\"1920x1080 30P 16:9\"}";
            break;
        case 1:
            out += "{\"msg_id\":7,\"type\":\"battery\",\"param\":\"" + QByteArray::number(rng.bounded(100)) + "\"}";
            break;
        case 2:
            out += "{\"rval\":0,\"msg_id\":515,\"param\":" + QByteArray::number(++id) + "}";
            break;
        default:
            out += "{\"rval\":0,\"msg_id\":3,\"param\":[{\"video_resolution\":\"1080P30\"},{\"photo_size\":\"12M\"},"
                   "{\"timelapse_video\":\"off\"},{\"video_quality\":\"S.Fine\"}]}";
        }
    }
    return out;
}

const QByteArray &mixedStream()
{
    static const QByteArray stream = makeMixedStream(24 << 20);
    return stream;
}

// The mixed stream as the link uses it: every object split off as its pieces
// arrive, its message id read and its reply map made.
void BM_MixedStreamReaderHandedOn(benchmark::State &state)
{
    readHandedOn(state, mixedStream());
}
BENCHMARK(BM_MixedStreamReaderHandedOn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reference for it: each object's bytes (found beforehand) parsed by Qt
// and turned into the map a receiver would be handed.
void BM_MixedStreamFromJsonToVariantMap(benchmark::State &state)
{
    fromJsonToVariantMap(state, mixedStream());
}
BENCHMARK(BM_MixedStreamFromJsonToVariantMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The limit: simdjson parsing each object (found beforehand) and reading its
// message id.
void BM_MixedStreamSimdjson(benchmark::State &state)
{
    const QByteArray &stream = mixedStream();
    const QList<QPair<qsizetype, qsizetype>> spans = objectSpans(stream);
    // simdjson reads a little past each object: the stream itself, padded.
    const simdjson::padded_string padded(stream.constData(), size_t(stream.size()));
    simdjson::dom::parser parser;
    qint64 ids = 0;
    for (auto _ : state) {
        for (const auto &span : spans) {
            simdjson::dom::element object;
            if (parser.parse(reinterpret_cast<const uint8_t *>(padded.data()) + span.first, size_t(span.second), false)
                    .get(object) != simdjson::SUCCESS) {
                state.SkipWithError("simdjson refused an object");
                return;
            }
            int64_t id = 0;
            if (object["msg_id"].get(id) == simdjson::SUCCESS)
                ids += id;
        }
    }
    benchmark::DoNotOptimize(ids);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_MixedStreamSimdjson)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The "_thm" pairing of one folder's listing: half the videos have a copy,
// listed after all the mains. Linear: time per entry stays flat as the card grows.
void BM_ThumbPairing(benchmark::State &state)
{
    const int videos = int(state.range(0));
    QVariantList listing;
    for (int i = 0; i < videos; ++i)
        listing << QVariantMap{{cameraFileName(i, QStringLiteral(".mp4"), 1), QStringLiteral("1000 x|t")}};
    for (int i = 0; i < videos; i += 2)
        listing << QVariantMap{{cameraFileName(i, QStringLiteral("_thm.mp4"), 1), QStringLiteral("10 x|t")}};
    for (auto _ : state) {
        QList<HVFileManagerObject::Ptr> photos;
        QList<HVFileManagerObject::Ptr> records;
        HVFileManagerObject::appendFolderListing(listing, QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ -D -S"), photos,
                                                 records);
        benchmark::DoNotOptimize(records.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * listing.size());
}
BENCHMARK(BM_ThumbPairing)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

bool spinUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// A loopback camera: answers every command with rval 0 (a token for 257, the
// size for 1025) and writes the picture on the data connection after a 1025.
class LoopbackCamera : public QObject
{
public:
    explicit LoopbackCamera(qsizetype pictureSize) : m_picture(pictureSize, 'j')
    {
        m_commandServer.listen(QHostAddress::LocalHost);
        m_dataServer.listen(QHostAddress::LocalHost);
        connect(&m_commandServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_commandServer.nextPendingConnection()) {
                m_command = s;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            }
        });
        connect(&m_dataServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_dataServer.nextPendingConnection()) {
                m_data = s;
                // A plain client asks with "go" for the same bytes.
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    if (s->readAll().contains("go"))
                        s->write(m_picture);
                });
            }
        });
    }
    quint16 commandPort() const { return m_commandServer.serverPort(); }
    quint16 dataPort() const { return m_dataServer.serverPort(); }
    bool hasData() const { return m_data; }

private:
    void answer(QTcpSocket *s)
    {
        m_pending += s->readAll();
        for (const QVariantMap &c : HVJsonPaser::paserData(m_pending)) {
            const int id = c.value("msg_id").toInt();
            if (id == 257)
                s->write("{\"rval\":0,\"msg_id\":257,\"param\":1}");
            else if (id == 1025) {
                s->write("{\"rval\":0,\"msg_id\":1025,\"size\":" + QByteArray::number(m_picture.size()) + "}");
                if (m_data)
                    m_data->write(m_picture);
            } else
                s->write("{\"rval\":0,\"msg_id\":" + QByteArray::number(id) + "}");
        }
        m_pending.clear();
    }

    QTcpServer m_commandServer;
    QTcpServer m_dataServer;
    QTcpSocket *m_command = nullptr;
    QTcpSocket *m_data = nullptr;
    QByteArray m_pending;
    QByteArray m_picture;
};

constexpr qsizetype kPicture = 4 * 1024 * 1024;

void BM_ThumbnailTransferThroughLink(benchmark::State &state)
{
    LoopbackCamera camera(kPicture);
    qputenv("ZORVIK_CAMERA_HOST", "127.0.0.1");
    qputenv("ZORVIK_COMMAND_PORT", QByteArray::number(camera.commandPort()));
    qputenv("ZORVIK_DATA_PORT", QByteArray::number(camera.dataPort()));
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    serve->reset();
    QObject observer;
    int loaded = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, LinkNotification::Loaded,
                                                    [&](const Notification &) { ++loaded; });
    HVSendCommandHandler::connectSocket();
    if (!spinUntil(
            [&] { return serve->socket()->isConnected() && serve->socketData()->isConnected() && camera.hasData(); })) {
        state.SkipWithError("no loopback connection");
        return;
    }
    for (auto _ : state) {
        const int before = loaded;
        HVSendCommandHandler::getThumbFileParamWithType("/tmp/fuse_d/a.mp4", "idr");
        if (!spinUntil([&] { return loaded > before; })) {
            state.SkipWithError("transfer did not complete");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPicture);
    serve->reset();
}
BENCHMARK(BM_ThumbnailTransferThroughLink)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSocketReadLoop(benchmark::State &state)
{
    LoopbackCamera camera(kPicture);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, camera.dataPort());
    if (!socket.waitForConnected(5000)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received.append(socket.readAll()); });
    for (auto _ : state) {
        received.clear();
        socket.write("go");
        if (!spinUntil([&] { return received.size() >= kPicture; })) {
            state.SkipWithError("read did not complete");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPicture);
}
BENCHMARK(BM_PlainSocketReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

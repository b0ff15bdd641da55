// Launching onto a square drawn from the cache, without network.
//
//   bench_square_launch --benchmark_counters_tabular=true
//
// BM_ReadCachedFeed: reading a 1 MB feed from "totalInfo.sqlite" (on the
// cache's database thread, its answer taken on the main thread's event loop)
// into the feed model, every hot photo read;
// reference in the same run: BM_ParseFeedReply, the same feed's JSON parsed
// and mapped, as a reply from the server would be.
// BM_ReadCachedFeedFirstPicture: what the launch reads of it before its first
// paint (the hot photos are only counted).
// BM_SquareFromCache: building the square over that cache, up to the cache's
// answer drawn, and painting it once (the grid makes only the tiles in sight).
// BM_ProcessStartToFirstPaint: the whole application, from starting the
// process to the square's first paint (ZORVIK_QUIT_AFTER_FIRST_PAINT makes it
// say so and quit), on the offscreen platform with the cache and no server;
// reference in the same run: BM_QtHelloStartToFirstPaint, a Qt Widgets window
// of the same size with one label (bench_qt_hello, linked to Qt Widgets
// alone), started and timed the same way. The …Cold pair does the same after
// dropping each program's files from the page cache before every start.
// BM_StartToFirstPaintInTurns: the two started in turns, one each (which
// goes first alternates), so that both meet the same moments of whatever else
// the machine runs: their medians (app_ms, hello_ms) and the median of each
// turn's ratio (vs_hello). The figure to read beside other work.
#include "BenchmarkMain.h"
#include "Fonts.h"
#include "JNFatherNavigationController.h"
#include "JNFeedCacheTool.h"
#include "JNFirstSquareProperties.h"
#include "JNSquareController.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A feed of about 1 MB: a few banners and categories and some thousands of
// hot photos with the members a server sends along.
QByteArray bigFeed()
{
    const QString cdn = QStringLiteral("https://cdn.zorvik.example/community/pictures/2026/03/");
    QJsonArray carousel;
    for (int i = 0; i < 8; ++i) {
        carousel.append(QJsonObject{{"type", i % 2 ? "3" : "2"},
                                    {"name", QStringLiteral("Featured ride number %1").arg(i)},
                                    {"url", QString(cdn + QStringLiteral("video_%1.mp4").arg(i))},
                                    {"shareUrl", QStringLiteral("https://www.zorvik.example/share/video/%1").arg(i)},
                                    {"thumbnailUrl", QString(cdn + QStringLiteral("banner_%1.jpg").arg(i))}});
    }
    QJsonArray types;
    for (int i = 0; i < 12; ++i) {
        types.append(QJsonObject{{"typeId", i + 1},
                                 {"typeName", QStringLiteral("Category %1").arg(i)},
                                 {"typePic", QString(cdn + QStringLiteral("type_%1.jpg").arg(i))}});
    }
    QJsonArray photos;
    QByteArray json;
    for (int i = 0;; ++i) {
        photos.append(QJsonObject{
            {"thumbnailUrl", QString(cdn + QStringLiteral("thumb_%1_5f3a9c2e.jpg").arg(i, 6, 10, QLatin1Char('0')))},
            {"picUrl", QString(cdn + QStringLiteral("full_%1_5f3a9c2e.jpg").arg(i, 6, 10, QLatin1Char('0')))},
            {"author", QStringLiteral("rider_%1").arg(i % 97)},
            {"likes", i * 7 % 1000},
            {"title", QStringLiteral("Morning light over the ridge, shot %1").arg(i)}});
        if (i % 200 == 0) {
            json = QJsonDocument(QJsonObject{{"code", "20000"},
                                             {"indexCarouselData", carousel},
                                             {"typeInfoData", types},
                                             {"picInfoData", photos},
                                             {"recommendData", QJsonArray()},
                                             {"videoInfoData", QJsonArray()}})
                       .toJson(QJsonDocument::Compact);
            if (json.size() >= 1024 * 1024)
                return json;
        }
    }
}

// The cache's answer, taken as the main thread takes it.
std::optional<QCborMap> readCachedFeed()
{
    QEventLoop loop;
    std::optional<QCborMap> feed;
    JNFeedCacheTool::getCachedFeed(&loop, [&](const std::optional<QCborMap> &cached) {
        feed = cached;
        loop.quit();
    });
    loop.exec();
    return feed;
}

struct Fixture
{
    QTemporaryDir home;
    QByteArray json;

    static Fixture &shared()
    {
        static Fixture fixture;
        return fixture;
    }

private:
    Fixture()
    {
        qputenv("ZORVIK_HOME", home.path().toUtf8());
        qputenv("ZORVIK_SERVER_URL", "http://127.0.0.1:9");
        UserDefaults::standard().reload();
        // A later launch: the first-use picture has been seen.
        UserDefaults::standard().setObjectForKey(true, QStringLiteral("sns"));
        UserDefaults::standard().synchronize();
        json = bigFeed();
        const QVariantMap feed = QJsonDocument::fromJson(json).toVariant().toMap();
        JNFeedCacheTool::addTotalInfo(JNFirstSquareProperties::fromDictionary(feed)->toDictionary());
        // Written once a read behind the write has answered.
        readCachedFeed();
    }
};

void BM_ReadCachedFeed(benchmark::State &state)
{
    Fixture &fixture = Fixture::shared();
    for (auto _ : state) {
        const std::optional<QCborMap> cached = readCachedFeed();
        const auto model = JNFirstSquareProperties::fromCbor(cached.value_or(QCborMap()));
        benchmark::DoNotOptimize(model->picInfoData().size());
        state.counters["photos"] = double(model->picInfoData().size());
    }
    state.counters["feed_MB"] = double(fixture.json.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadCachedFeed)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the launch reads before its first paint: the lists it shows and the
// number of hot photos, which stay unread until the grid scrolls to them.
void BM_ReadCachedFeedFirstPicture(benchmark::State &state)
{
    Fixture::shared();
    for (auto _ : state) {
        const std::optional<QCborMap> cached = readCachedFeed();
        const auto model = JNFirstSquareProperties::fromCbor(cached.value_or(QCborMap()));
        benchmark::DoNotOptimize(model->typeInfoData().size() + model->indexCarouselData().size());
        state.counters["photos"] = double(model->picInfoCount());
    }
}
BENCHMARK(BM_ReadCachedFeedFirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseFeedReply(benchmark::State &state)
{
    Fixture &fixture = Fixture::shared();
    for (auto _ : state) {
        const QVariantMap feed = QJsonDocument::fromJson(fixture.json).toVariant().toMap();
        const auto model = JNFirstSquareProperties::fromDictionary(feed);
        benchmark::DoNotOptimize(model->picInfoData().size());
    }
    state.counters["feed_MB"] = double(fixture.json.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseFeedReply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SquareFromCache(benchmark::State &state)
{
    Fixture::shared();
    for (auto _ : state) {
        auto window = std::make_unique<Window>();
        window->resize(Window::kWidth, Window::kHeight);
        auto *square = new JNSquareController();
        window->setRootViewController(new JNFatherNavigationController(square));
        QEventLoop loop;
        QObject::connect(square, &JNSquareController::firstPictureReady, &loop, &QEventLoop::quit);
        loop.exec();
        QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
        window->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // What this square left queued is not the next one's time: the next
        // waits on the event loop for its cache's answer.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SquareFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starts program and times the wait for its "first paint" line; with
// mappedFiles, also lists the files the process has mapped at that moment.
double startToFirstPaint(const QString &program, const QStringList &arguments, QStringList *mappedFiles = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Listing the maps needs the process still there: it holds instead of quitting.
    env.insert(QStringLiteral("ZORVIK_QUIT_AFTER_FIRST_PAINT"),
               mappedFiles ? QStringLiteral("hold") : QStringLiteral("1"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray out;
    while (!out.contains("first paint")) {
        if (!process.waitForReadyRead(30000))
            return -1;
        out += process.readAllStandardOutput();
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (mappedFiles) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        if (maps.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : maps.readAll().split('\n')) {
                const qsizetype slash = line.indexOf(" /");
                if (slash > 0)
                    mappedFiles->append(QString::fromLocal8Bit(line.mid(slash + 1)));
            }
        }
        mappedFiles->removeDuplicates();
        process.kill();
    }
    if (!process.waitForFinished(30000))
        process.kill();
    return seconds;
}

// Drops the files' pages from the page cache, as after a reboot or long
// disuse; pages another process has mapped stay (this benchmark maps Qt's
// core libraries itself, for both programs alike).
void evict(const QStringList &files)
{
    for (const QString &file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Bytes of the files that are in the page cache now.
double residentMb(const QStringList &files)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    qint64 resident = 0;
    for (const QString &file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
            continue;
        uchar *map = f.map(0, f.size());
        if (!map)
            continue;
        std::vector<unsigned char> pages(size_t((f.size() + page - 1) / page));
        if (::mincore(map, size_t(f.size()), pages.data()) == 0) {
            for (unsigned char p : pages)
                resident += (p & 1) ? page : 0;
        }
        f.unmap(map);
    }
    return double(resident) / (1024.0 * 1024.0);
}

void timeProcess(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    Fixture::shared();
    for (auto _ : state) {
        const double seconds = startToFirstPaint(program, arguments);
        if (seconds < 0) {
            state.SkipWithError("no first paint");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ProcessStartToFirstPaint(benchmark::State &state)
{
    timeProcess(state, QStringLiteral(ZORVIK_APP_PATH), {});
}
BENCHMARK(BM_ProcessStartToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_QtHelloStartToFirstPaint(benchmark::State &state)
{
    timeProcess(state, QStringLiteral(ZORVIK_HELLO_PATH), {});
}
BENCHMARK(BM_QtHelloStartToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_StartToFirstPaintInTurns(benchmark::State &state)
{
    Fixture::shared();
    std::vector<double> app;
    std::vector<double> hello;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool appFirst = app.size() % 2 == 0;
        double a = appFirst ? startToFirstPaint(QStringLiteral(ZORVIK_APP_PATH), {}) : 0;
        const double h = startToFirstPaint(QStringLiteral(ZORVIK_HELLO_PATH), {});
        if (!appFirst)
            a = startToFirstPaint(QStringLiteral(ZORVIK_APP_PATH), {});
        if (a < 0 || h <= 0) {
            state.SkipWithError("no first paint");
            return;
        }
        app.push_back(a);
        hello.push_back(h);
        ratios.push_back(a / h);
        state.SetIterationTime(a);
    }
    state.counters["app_ms"] = median(app) * 1e3;
    state.counters["hello_ms"] = median(hello) * 1e3;
    state.counters["vs_hello"] = median(ratios);
}
BENCHMARK(BM_StartToFirstPaintInTurns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// Cold: before each start the files the program maps (its libraries, plugins,
// fonts and caches, listed from a first start) leave the page cache.
// "resident_MB" is how much of them was still cached at the start (what other
// processes hold mapped), "mapped_MB" their whole size.
void timeColdProcess(benchmark::State &state, const QString &program)
{
    Fixture::shared();
    QStringList files;
    if (startToFirstPaint(program, {}, &files) < 0 || files.isEmpty()) {
        state.SkipWithError("no first paint");
        return;
    }
    double resident = 0;
    for (auto _ : state) {
        evict(files);
        resident += residentMb(files);
        const double seconds = startToFirstPaint(program, {});
        if (seconds < 0) {
            state.SkipWithError("no first paint");
            return;
        }
        state.SetIterationTime(seconds);
    }
    qint64 mapped = 0;
    for (const QString &file : std::as_const(files))
        mapped += QFileInfo(file).size();
    state.counters["mapped_MB"] = double(mapped) / (1024.0 * 1024.0);
    state.counters["resident_MB"] = resident / double(state.iterations());
}

void BM_ProcessStartToFirstPaintCold(benchmark::State &state)
{
    timeColdProcess(state, QStringLiteral(ZORVIK_APP_PATH));
}
BENCHMARK(BM_ProcessStartToFirstPaintCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_QtHelloStartToFirstPaintCold(benchmark::State &state)
{
    timeColdProcess(state, QStringLiteral(ZORVIK_HELLO_PATH));
}
BENCHMARK(BM_QtHelloStartToFirstPaintCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    drawOffscreenUnlessTold();
    QApplication app(argc, argv);
    Fonts::install();
    return runBenchmarks(argc, argv);
}

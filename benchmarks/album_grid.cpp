// The album grid over an album "zorvik" of 200 and of 2,000 items (photos of
// 1920 x 1080, one in twenty a video clip), against a plain loop that makes
// the thumbnails of the same cells on screen.
//
//   bench_album_grid --benchmark_counters_tabular=true
//
// BM_AlbumGridFirstScreenful/N: the time from opening the screen until every
// cell on screen shows its thumbnail ("ms_to_grid" until the grid is there);
// "rss_MB_growth" is how much the resident size grew meanwhile and
// "peak_rss_MB" the process's peak so far (the 200 run goes first, so a flat
// peak at 2,000 means nothing grew with the count); "thumbnails_made" how many
// thumbnails exist at that point.
// BM_PlainLoopOverVisibleCells/N, the reference: the album folder listed
// newest first, then the thumbnails of the same cells made one after another
// on the calling thread with the same maker.
// Both run warm: FFmpeg and the image readers are opened before the first
// run. The …Cold pair runs each measurement in a fresh process instead (the
// first opening of the album in a run, FFmpeg opened by the first video).
#include "AlbumThumbnailer.h"
#include "BenchmarkMain.h"
#include "Fonts.h"
#include "JNMyVideosViewController.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "PhotoLibrary.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

bool waitFor(const std::function<bool()> &done, int ms = 120000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Sources for the album's entries: a few distinct photos and one clip.
struct Sources
{
    QTemporaryDir dir;
    QStringList photos;
    QString clip;

    Sources()
    {
        for (int i = 0; i < 8; ++i) {
            QImage image(1920, 1080, QImage::Format_RGB32);
            QPainter p(&image);
            p.fillRect(image.rect(), QColor::fromHsv(i * 40, 160, 200));
            p.setPen(Qt::white);
            QFont font;
            font.setPixelSize(400);
            p.setFont(font);
            p.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
            p.end();
            const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            image.save(path, "JPG", 90);
            photos << path;
        }
        const QString path = dir.filePath(QStringLiteral("c.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=1",
                      "-pix_fmt", "yuv420p", path});
        if (ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0)
            clip = path;
    }
    static Sources &shared()
    {
        static Sources sources;
        return sources;
    }
};

// An album of count entries, each a hard link to one of the sources (so the
// files cost no disk), newest last.
void fillAlbum(int count)
{
    const QString album = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("zorvik"));
    QDir(album).removeRecursively();
    QDir().mkpath(album);
    const Sources &sources = Sources::shared();
    for (int i = 0; i < count; ++i) {
        const bool video = !sources.clip.isEmpty() && i % 20 == 7;
        const QString source = video ? sources.clip : sources.photos.at(i % sources.photos.size());
        const QString name = QStringLiteral("item%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(video ? "mp4" : "jpg");
        const QString target = QDir(album).filePath(name);
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
            QFile::copy(source, target);
    }
}

const QString &albumPath()
{
    static const QString path = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("zorvik"));
    return path;
}

struct GridOpening
{
    double msToGrid = -1;
    double msToScreenful = -1;
    double rssGrowthMb = 0;
    int made = 0;
    QStringList visibleFiles; // newest first
};

// Opens the album grid once, until its first screenful is answered.
GridOpening openGrid()
{
    GridOpening opening;
    MainScreen::reset();
    auto window = std::make_unique<Window>();
    auto *nav = new NavigationController(new ViewController());
    window->setRootViewController(nav);
    window->show();
    QCoreApplication::processEvents();
    const double rssBefore = statusMb("VmRSS:");

    QElapsedTimer timer;
    timer.start();
    auto *grid = new JNMyVideosViewController();
    nav->pushViewController(grid, false);
    if (!waitFor([&] { return grid->collectionView() != nullptr; }))
        return opening;
    opening.msToGrid = double(timer.nsecsElapsed()) / 1e6;
    if (!waitFor([&] { return grid->isScreenfulAnswered(); }))
        return opening;
    opening.msToScreenful = double(timer.nsecsElapsed()) / 1e6;
    opening.rssGrowthMb = statusMb("VmRSS:") - rssBefore;
    for (const QString &key : grid->dataArray())
        opening.made += grid->thumbnailer()->thumbnail(key).isNull() ? 0 : 1;
    // An item's asset address names its file before the query.
    for (int index : grid->visibleIndexes()) {
        const QString url = grid->dataArray().at(index);
        const qsizetype name = url.lastIndexOf(QLatin1Char('/'), url.indexOf(QLatin1Char('?'))) + 1;
        opening.visibleFiles << QUrl::fromPercentEncoding(url.mid(name, url.indexOf(QLatin1Char('?')) - name).toUtf8());
    }
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return opening;
}

// The reference: the folder listed newest first as anyone would, then the
// first cells' thumbnails made in turn with the grid's own maker.
double plainLoop(int cells, QStringList *files = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    const QFileInfoList entries = QDir(albumPath()).entryInfoList(QDir::Files, QDir::Time);
    const int side = int(std::ceil(JNMyVideosViewController::itemSide()));
    int made = 0;
    for (const QFileInfo &entry : entries) {
        if (made == cells)
            break;
        const bool video = entry.suffix() == QLatin1String("mp4");
        if (!video && !PhotoLibrary::isImageFileName(entry.fileName()))
            continue;
        benchmark::DoNotOptimize(AlbumThumbnailer::make(entry.absoluteFilePath(), video, side).constBits());
        if (files)
            files->append(entry.fileName());
        ++made;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

constexpr int kCellsOnScreen = 28;

void BM_AlbumGridFirstScreenful(benchmark::State &state)
{
    fillAlbum(int(state.range(0)));
    GridOpening opening;
    for (auto _ : state) {
        opening = openGrid();
        if (opening.msToScreenful < 0) {
            state.SkipWithError("the first screenful never showed");
            return;
        }
        state.SetIterationTime(opening.msToScreenful / 1e3);
    }
    state.counters["ms_to_grid"] = opening.msToGrid;
    state.counters["rss_MB_growth"] = opening.rssGrowthMb;
    state.counters["peak_rss_MB"] = statusMb("VmHWM:");
    state.counters["thumbnails_made"] = opening.made;
    state.counters["cells_on_screen"] = double(opening.visibleFiles.size());
}
BENCHMARK(BM_AlbumGridFirstScreenful)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_PlainLoopOverVisibleCells(benchmark::State &state)
{
    fillAlbum(int(state.range(0)));
    const GridOpening opening = openGrid();
    QStringList files;
    plainLoop(kCellsOnScreen, &files);
    for (auto _ : state)
        state.SetIterationTime(plainLoop(kCellsOnScreen) / 1e3);
    // The same cells as the grid's first screenful.
    state.counters["same_cells"] = files == opening.visibleFiles ? 1 : 0;
}
BENCHMARK(BM_PlainLoopOverVisibleCells)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Cold: each measurement in a fresh process of this program (see main()).
double inFreshProcess(const QString &what, int count)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORVIK_ALBUM_BENCH_ONE"), QStringLiteral("%1:%2").arg(what).arg(count));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = child.readAllStandardOutput().trimmed().split('\n').constLast().toDouble(&ok);
    return ok ? ms : -1;
}

void coldRuns(benchmark::State &state, const QString &what)
{
    fillAlbum(int(state.range(0)));
    for (auto _ : state) {
        const double ms = inFreshProcess(what, int(state.range(0)));
        if (ms < 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

void BM_AlbumGridFirstScreenfulCold(benchmark::State &state)
{
    coldRuns(state, QStringLiteral("grid"));
}
BENCHMARK(BM_AlbumGridFirstScreenfulCold)->Arg(200)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PlainLoopOverVisibleCellsCold(benchmark::State &state)
{
    coldRuns(state, QStringLiteral("loop"));
}
BENCHMARK(BM_PlainLoopOverVisibleCellsCold)->Arg(200)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ListAlbum(benchmark::State &state)
{
    fillAlbum(int(state.range(0)));
    for (auto _ : state) {
        bool done = false;
        QObject context;
        PhotoLibrary::shared().enumerateAlbum(QStringLiteral("zorvik"), &context,
                                              [&](const QList<PhotoAsset> &, const QString &) { done = true; });
        waitFor([&] { return done; });
    }
}
BENCHMARK(BM_ListAlbum)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    drawOffscreenUnlessTold();
    // A fresh process for one cold measurement keeps its parent's album.
    const QByteArray one = qgetenv("ZORVIK_ALBUM_BENCH_ONE");
    QTemporaryDir home;
    if (one.isEmpty())
        qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    Fonts::install();
    if (!one.isEmpty()) {
        // The application around the album is up: a window with text has
        // been shown (fonts, styles), as before any screen opens.
        {
            QLabel shown(QStringLiteral("Zorvik"));
            shown.show();
            QCoreApplication::processEvents();
        }
        const double ms = one.startsWith("grid") ? openGrid().msToScreenful : plainLoop(kCellsOnScreen);
        std::printf("%f\n", ms);
        return ms < 0 ? 1 : 0;
    }
    // Warm: FFmpeg and the picture readers opened before any run.
    AlbumThumbnailer::make(Sources::shared().clip, true, 88);
    AlbumThumbnailer::make(Sources::shared().photos.constFirst(), false, 88);
    return runBenchmarks(argc, argv);
}

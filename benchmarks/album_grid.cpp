// The album grid over an album "zorvik" of 200 and of 2,000 items (photos of
// 1920 x 1080, one in twenty a video clip), against the reference that makes
// every thumbnail before the grid shows.
//
//   bench_album_grid --benchmark_counters_tabular=true
//
// BM_AlbumGridFirstScreenful/N: "ms_to_grid" is the time from opening the
// screen until the grid is there, "ms_to_screenful" until every cell on
// screen shows its thumbnail; "rss_MB_growth" is how much the resident size
// grew meanwhile and "peak_rss_MB" the process's peak so far (the 200 run
// goes first, so a flat peak at 2,000 means nothing grew with the count);
// "thumbnails_made" how many thumbnails exist at that point.
// BM_AllThumbnailsFirst/N: the reference, every thumbnail made in turn before
// anything shows, holding them all.
#include "AlbumThumbnailer.h"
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
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

void BM_AlbumGridFirstScreenful(benchmark::State &state)
{
    const int count = int(state.range(0));
    fillAlbum(count);
    for (auto _ : state) {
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
        if (!waitFor([&] { return grid->collectionView() != nullptr; })) {
            state.SkipWithError("the grid never showed");
            return;
        }
        const qint64 toGrid = timer.nsecsElapsed();
        if (!waitFor([&] { return grid->isScreenfulAnswered(); })) {
            state.SkipWithError("the first screenful never showed");
            return;
        }
        const qint64 toScreenful = timer.nsecsElapsed();
        int made = 0;
        for (const QString &key : grid->dataArray())
            made += grid->thumbnailer()->thumbnail(key).isNull() ? 0 : 1;
        state.counters["ms_to_grid"] = double(toGrid) / 1e6;
        state.counters["ms_to_screenful"] = double(toScreenful) / 1e6;
        state.counters["rss_MB_growth"] = statusMb("VmRSS:") - rssBefore;
        state.counters["peak_rss_MB"] = statusMb("VmHWM:");
        state.counters["thumbnails_made"] = made;
        state.counters["cells_on_screen"] = double(grid->visibleIndexes().size());
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_AlbumGridFirstScreenful)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: each thumbnail made in turn, all held, before the grid shows.
void BM_AllThumbnailsFirst(benchmark::State &state)
{
    const int count = int(state.range(0));
    fillAlbum(count);
    const QString album = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("zorvik"));
    const QFileInfoList files = QDir(album).entryInfoList(QDir::Files, QDir::Name);
    const int side = int((375.0 - 20.0) / 4.0);
    for (auto _ : state) {
        const double rssBefore = statusMb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        QList<QImage> thumbnails;
        for (const QFileInfo &file : files)
            thumbnails << AlbumThumbnailer::make(file.absoluteFilePath(), file.suffix() == QLatin1String("mp4"), side);
        state.counters["ms_to_grid"] = double(timer.nsecsElapsed()) / 1e6;
        state.counters["ms_to_screenful"] = state.counters["ms_to_grid"];
        state.counters["rss_MB_growth"] = statusMb("VmRSS:") - rssBefore;
        state.counters["peak_rss_MB"] = statusMb("VmHWM:");
        state.counters["thumbnails_made"] = double(thumbnails.size());
    }
}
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

BENCHMARK(BM_AllThumbnailsFirst)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

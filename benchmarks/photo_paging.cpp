// Paging the photo browser through 100 camera-sized photos (4608 x 3456
// JPEGs, generated), and the picture read behind each page turn against
// libjpeg-turbo's scaled decode of the same file.
//
//   bench_photo_paging --benchmark_counters_tabular=true
//
// BM_PageThrough100Photos: "ms_per_turn" is the time from a page turn until
// the new page shows its picture; "rss_MB_after_10" and "rss_MB_after_100"
// are the resident size after 10 and after all 100 turns (flat: only the
// current page and its neighbours hold pictures); "peak_rss_MB" is the
// process's peak; "held_pictures" how many page sources hold one at the end.
// BM_ScaledRead vs BM_TurboJpegScaledDecode: one photo to the page's size,
// against libjpeg-turbo's own scaled decode of the same file.
#include "BenchmarkMain.h"
#include "Fonts.h"
#include "ImageLoader.h"
#include "JNFatherNavigationController.h"
#include "RQPhoto.h"
#include "RQPhotoBrowser.h"
#include "TestEnv.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <turbojpeg.h>

namespace {

constexpr int kPhotos = 100;
const QSize kCameraSize(4608, 3456);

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

// A busy picture (bands, rings and grain) so each JPEG is a few MB, as a
// camera's are.
QByteArray cameraJpeg(int seed)
{
    QImage image(kCameraSize, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    const int shift = seed * 37;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24));
            const int r = ((x + shift) / 7 + grain) & 0xff;
            const int g = ((y + shift) / 5 + grain) & 0xff;
            const int b = (((x ^ y) >> 3) + grain) & 0xff;
            line[x] = 0xff000000u | quint32(r << 16) | quint32(g << 8) | quint32(b);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

struct Photos
{
    QTemporaryDir dir;
    QStringList paths;
    QByteArray sample;

    Photos()
    {
        // Four different pictures, each written 25 times under its own name:
        // every page is read from its own file.
        QList<QByteArray> kinds;
        for (int k = 0; k < 4; ++k)
            kinds.push_back(cameraJpeg(k + 1));
        sample = kinds.constFirst();
        for (int i = 0; i < kPhotos; ++i) {
            const QString path = QDir(dir.path()).filePath(cameraFileName(i, QStringLiteral(".JPG")));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(kinds.at(i % kinds.size()));
            paths.push_back(path);
        }
    }
    static Photos &shared()
    {
        static Photos photos;
        return photos;
    }
};

class FileSource : public RQPhotoBrowserDelegate
{
public:
    explicit FileSource(const QStringList &paths)
    {
        for (const QString &path : paths)
            photos.push_back(RQPhoto::photoWithFilePath(path));
    }
    quint64 numberOfPhotosInPhotoBrowser(RQPhotoBrowser *) override { return quint64(photos.size()); }
    RQPhotoPtr photoBrowserPhotoAtIndex(RQPhotoBrowser *, quint64 index) override
    {
        return photos.value(qsizetype(index));
    }
    QList<RQPhotoPtr> photos;
};

bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_PageThrough100Photos(benchmark::State &state)
{
    Photos &photos = Photos::shared();
    for (auto _ : state) {
        ImageLoader::shared().clearCaches();
        auto window = std::make_unique<Window>();
        auto *nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        FileSource source(photos.paths);
        auto *browser = new RQPhotoBrowser(&source);
        nav->pushViewController(browser, false);
        waitFor([&] { return browser->isViewActive(); });
        auto shown = [&] {
            RQZoomingScrollView *page = browser->pageDisplayedAtIndex(browser->currentIndex());
            return page && !page->photoImageView()->image().isNull();
        };
        waitFor(shown);

        QElapsedTimer timer;
        qint64 turning = 0;
        double rssAfter10 = 0;
        for (int turn = 1; turn < kPhotos; ++turn) {
            timer.start();
            browser->showNextPhotoAnimated(false);
            if (!waitFor(shown)) {
                state.SkipWithError("a page never showed its picture");
                return;
            }
            turning += timer.nsecsElapsed();
            if (turn == 10)
                rssAfter10 = statusMb("VmRSS:");
        }
        // Let the last neighbour's read land before counting.
        waitFor([&] { return !source.photos.at(kPhotos - 2)->loadingInProgress(); });
        int held = 0;
        for (const RQPhotoPtr &photo : std::as_const(source.photos))
            held += photo->underlyingImage().isNull() ? 0 : 1;
        state.counters["ms_per_turn"] = double(turning) / 1e6 / (kPhotos - 1);
        state.counters["rss_MB_after_10"] = rssAfter10;
        state.counters["rss_MB_after_100"] = statusMb("VmRSS:");
        state.counters["peak_rss_MB"] = statusMb("VmHWM:");
        state.counters["held_pictures"] = held;
        state.counters["shown_width"] =
            browser->pageDisplayedAtIndex(browser->currentIndex())->photoImageView()->image().width();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["jpeg_MB"] = double(photos.sample.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PageThrough100Photos)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ScaledRead(benchmark::State &state)
{
    const QByteArray jpeg = Photos::shared().sample;
    for (auto _ : state) {
        const QImage image = ImageLoader::decode(jpeg, RQPhoto::displayTargetSize());
        benchmark::DoNotOptimize(image.constBits());
        state.counters["width"] = image.width();
        state.counters["decoded_MB"] = double(image.sizeInBytes()) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_ScaledRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: libjpeg-turbo's own scaled decode of the same file (the DCT
// scaled by the smallest of its factors that still covers the page's size),
// then the same smooth scale to that size.
void BM_TurboJpegScaledDecode(benchmark::State &state)
{
    const QByteArray jpeg = Photos::shared().sample;
    const QSize target = ImageLoader::decode(jpeg, RQPhoto::displayTargetSize()).size();
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!decoder || tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char *>(jpeg.constData()), jpeg.size(),
                                        &width, &height, &subsampling, &colourspace) != 0) {
        state.SkipWithError("libjpeg-turbo cannot read the photo");
        return;
    }
    int factors = 0;
    const tjscalingfactor *factor = tjGetScalingFactors(&factors);
    QSize scaled(width, height);
    for (int i = 0; i < factors; ++i) {
        const QSize candidate(TJSCALED(width, factor[i]), TJSCALED(height, factor[i]));
        if (candidate.width() >= target.width() && candidate.height() >= target.height() &&
            candidate.width() < scaled.width())
            scaled = candidate;
    }
    for (auto _ : state) {
        QImage decoded(scaled, QImage::Format_RGB32);
        if (tjDecompress2(decoder, reinterpret_cast<const unsigned char *>(jpeg.constData()), jpeg.size(),
                          decoded.bits(), scaled.width(), int(decoded.bytesPerLine()), scaled.height(), TJPF_BGRX,
                          0) != 0) {
            state.SkipWithError("libjpeg-turbo failed");
            break;
        }
        const QImage image = decoded.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image.constBits());
        state.counters["width"] = image.width();
        state.counters["decoded_MB"] = double(decoded.sizeInBytes()) / (1024.0 * 1024.0);
    }
    tjDestroy(decoder);
}
BENCHMARK(BM_TurboJpegScaledDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    drawOffscreenUnlessTold();
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    Fonts::install();
    return runBenchmarks(argc, argv);
}

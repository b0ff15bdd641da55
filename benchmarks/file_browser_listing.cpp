// The camera file browser on a card of 1,000 and 10,000 files: from the media
// folder's listing reply (message 1282) to the records, made and sorted off
// the main thread, and the first page of the grid laid out with its cells,
// each having looked in the thumbnail cache and asked the camera for what is
// not there. (The main thread's longest stall on that road is measured by
// bench_link_main_thread_stall.)
//
//   bench_file_browser_listing --benchmark_counters_tabular=true
//
// BM_ListingReplyToFirstPage/N: "us_per_file" is the time per listed file
// (flat from 1,000 to 10,000 when the cost is linear); "cells" the grid cells
// made and "thumb_requests" the thumbnail requests queued for the first page
// (a screenful, whatever the card holds).
// BM_ReferenceParseReply/N: a floor, not a competitor, in the same run: the
// JSON parse alone of the same reply's bytes into the map the screen is
// handed, which the link does before the screen sees the reply; the screen's
// work (records, sorting, cells) comes on top of it.
#include "BenchmarkMain.h"
#include "Fonts.h"
#include "HVFileThumbnails.h"
#include "HVFileViewController.h"
#include "HVPhotoCollectionViewCell.h"
#include "HVSendObject.h"
#include "HVThumbClient.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "TestEnv.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

const QString kFolderParam = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ -D -S");

// A folder as a camera lists it: mostly photos, some videos each followed by
// its low-resolution copy, in name order.
QByteArray folderReplyBytes(int files)
{
    QJsonArray listing;
    for (int i = 0; i < files;) {
        const QString time = QStringLiteral("2015-%1-%2 %3:%4:00")
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .arg(i % 24, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        if (i % 20 == 19 && i + 1 < files) {
            const QString base = cameraFileName(i, QString(), 5);
            listing.append(QJsonObject{
                {QString(base + QStringLiteral(".mp4")), QString(QStringLiteral("52428800 bytes|") + time)}});
            listing.append(QJsonObject{
                {QString(base + QStringLiteral("_thm.mp4")), QString(QStringLiteral("1048576 bytes|") + time)}});
            i += 2;
            continue;
        }
        listing.append(QJsonObject{
            {cameraFileName(i, QStringLiteral(".jpg"), 5), QString(QStringLiteral("4194304 bytes|") + time)}});
        ++i;
    }
    return QJsonDocument(QJsonObject{{"rval", 0}, {"msg_id", 1282}, {"listing", listing}})
        .toJson(QJsonDocument::Compact);
}

QVariantMap replyOf(const QByteArray &bytes, const QString &param)
{
    QVariantMap reply = QJsonDocument::fromJson(bytes).object().toVariantMap();
    auto sent = std::make_shared<HVSendObject>();
    sent->setMsg_id(1282);
    sent->setCmd(QStringLiteral(R"({"token":1,"msg_id":1282,"param":"%1"})").arg(param));
    reply.insert(QStringLiteral("sending_object"), QVariant::fromValue(sent));
    return reply;
}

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

void BM_ListingReplyToFirstPage(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QByteArray bytes = folderReplyBytes(files);
    const QVariantMap dcim =
        replyOf(QByteArray(R"({"rval":0,"msg_id":1282,"listing":[{"100MEDIA/":"0 bytes|2015-01-01 00:00:00"}]})"),
                QStringLiteral("/tmp/fuse_d/DCIM/ -D -S"));
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    qint64 elapsedNs = 0;
    int cells = 0;
    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QVariantMap folder = replyOf(bytes, kFolderParam);
        auto window = std::make_unique<Window>();
        auto *nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        auto *browser = new HVFileViewController();
        nav->pushViewController(browser, false);
        waitFor([&] { return browser->isOnScreen(); });
        browser->socketServeSuccess(serve, dcim);
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        browser->socketServeSuccess(serve, folder);
        // The records are made off the main thread; the page shows them when they come.
        waitFor([&] { return !browser->isLoading(); });
        elapsedNs += timer.nsecsElapsed();

        state.PauseTiming();
        waitFor([] { return HVFileThumbnails::isIdle(); });
        cells = int(browser->collectionView()->visibleCells().size());
        requests = 0;
        for (QWidget *view : browser->collectionView()->visibleCells()) {
            auto *cell = qobject_cast<HVPhotoCollectionViewCell *>(view);
            requests += cell && cell->pendingRequest() ? 1 : 0;
        }
        if (browser->isLoading() || browser->mutArrPhoto().isEmpty())
            state.SkipWithError("the listing did not complete");
        HVThumbClient::sharedManager()->clearQueue();
        serve->removeQueue();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["us_per_file"] = double(elapsedNs) / 1e3 / double(state.iterations()) / files;
    state.counters["ms_total"] = double(elapsedNs) / 1e6 / double(state.iterations());
    state.counters["cells"] = cells;
    state.counters["thumb_requests"] = requests;
}
BENCHMARK(BM_ListingReplyToFirstPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceParseReply(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QByteArray bytes = folderReplyBytes(files);
    qint64 elapsedNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QVariantMap reply = QJsonDocument::fromJson(bytes).object().toVariantMap();
        benchmark::DoNotOptimize(reply.size());
        elapsedNs += timer.nsecsElapsed();
    }
    state.counters["us_per_file"] = double(elapsedNs) / 1e3 / double(state.iterations()) / files;
    state.counters["ms_total"] = double(elapsedNs) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_ReferenceParseReply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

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

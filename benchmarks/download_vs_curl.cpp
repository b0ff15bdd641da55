// A camera-file download over loopback against curl fetching the same file from
// the same server, and the process's peak memory while it runs.
//
//   bench_download_vs_curl --benchmark_counters_tabular=true
//
// "vs_curl" is curl's time over ours: at least 1.11 is the goal (ours at most
// 0.9 of curl's time), on a quiet machine and with another build running beside
// it (the camera's plain HTTP is read on one thread straight from the socket
// into the file); "rss_growth_MB"
// is how much the peak resident size rose during our transfers: it stays flat
// as the file grows because the body is streamed to disk.
#include "HVHttpTransfer.h"
#include "HttpFileServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

qint64 peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<HttpFileServer> server;
    QNetworkAccessManager network;

    explicit Fixture(qint64 size)
    {
        QDir(dir.path()).mkpath(QStringLiteral("card/DCIM"));
        QFile file(QDir(dir.path()).filePath(QStringLiteral("card/DCIM/big.mp4")));
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + 7);
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block.constData(), qMin<qint64>(block.size(), size - written));
        file.close();
        server = std::make_unique<HttpFileServer>(QDir(dir.path()).filePath(QStringLiteral("card")));
        server->start();
    }
    QString url() const { return server->baseUrl() + QStringLiteral("/DCIM/big.mp4"); }
};

double curlSeconds(const Fixture &f)
{
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("curl.out"));
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, f.url()});
    const double seconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(out);
    return seconds;
}

double oursSeconds(Fixture &f)
{
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("ours.out"));
    QFile::remove(out);
    QEventLoop loop;
    HVHttpTransfer transfer(&f.network, QUrl(f.url()), out, 0);
    bool ok = false;
    transfer.onSuccess = [&] {
        ok = true;
        loop.quit();
    };
    transfer.onFailure = [&](const QString &) { loop.quit(); };
    QElapsedTimer timer;
    timer.start();
    transfer.start();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(out);
    return ok ? seconds : 0;
}

void BM_DownloadVsCurl(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    Fixture fixture(state.range(0) << 20);
    curlSeconds(fixture); // warm the page cache
    double curlTotal = 0;
    double oursTotal = 0;
    const qint64 rssBefore = peakRssKb();
    for (auto _ : state) {
        const double curl = curlSeconds(fixture);
        const double ours = oursSeconds(fixture);
        if (ours <= 0) {
            state.SkipWithError("the download failed");
            return;
        }
        curlTotal += curl;
        oursTotal += ours;
        state.SetIterationTime(ours);
    }
    state.counters["vs_curl"] = curlTotal / oursTotal;
    state.counters["rss_growth_MB"] = double(peakRssKb() - rssBefore) / 1024.0;
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_DownloadVsCurl)->Arg(50)->Arg(200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

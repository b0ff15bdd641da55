// A camera-file download over loopback, through the path the application uses
// (HVHttpTransfer as the download manager sets it up for a camera file),
// against curl fetching the same file from the same server, a plain C
// socket-to-file loop as the limit, and the process's peak memory while it
// runs.
//
//   bench_download_vs_curl --benchmark_counters_tabular=true
//
// "vs_plain_loop" is the limit's time over ours, the median of the runs': a
// blocking C loop that sends the GET and writes what the socket gives into a
// file, nothing else; ours stays above 1/1.2 (at most 1.2 times the loop's
// time) at 200 MB and 1 GB. "vs_curl" is curl's own transfer time
// ("time_total", without its process start) over ours, likewise; each curl
// run must exit 0 with every byte written.
// "rss_growth_MB" is how much the peak resident size rose during our
// transfers: it stays flat as the file grows because the body goes to disk
// as it comes.
//
// BM_ReplyReadIntoFile is the buffered reply the other readers use (JSON,
// pictures): bytes held for read() and written by the reader on its turn.
#include "BenchmarkMain.h"
#include "HVHttpTransfer.h"
#include "HttpFileServer.h"

#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "NetworkRequest.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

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
    NetworkAccess network;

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

// curl's own measure of the transfer; -1 unless it exited 0 with every byte.
double curlSeconds(const Fixture &f, qint64 size)
{
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("curl.out"));
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, QStringLiteral("-w"),
                                        QStringLiteral("%{time_total} %{size_download} %{http_code}"), f.url()});
    if (!curl.waitForFinished(120000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        return -1;
    const QList<QByteArray> report = curl.readAllStandardOutput().trimmed().split(' ');
    const bool complete = report.size() == 3 && report.at(1).toLongLong() == size && report.at(2) == "200" &&
                          QFileInfo(out).size() == size;
    QFile::remove(out);
    return complete ? report.at(0).toDouble() : -1;
}

// The limit: a blocking socket read straight into a file, headers skipped.
double plainLoopSeconds(const Fixture &f, qint64 size)
{
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("plain.out"));
    QElapsedTimer timer;
    timer.start();
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(f.server->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int file = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    qint64 body = -1;
    if (sock >= 0 && file >= 0 && ::connect(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        const QByteArray request = "GET /DCIM/big.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(sock, request.constData(), size_t(request.size()), 0) == request.size()) {
            std::vector<char> buffer(1 << 20);
            QByteArray head;
            ssize_t n;
            while ((n = ::recv(sock, buffer.data(), buffer.size(), 0)) > 0) {
                const char *data = buffer.data();
                if (body < 0) {
                    head.append(data, n);
                    const qsizetype end = head.indexOf("\r\n\r\n");
                    if (end < 0)
                        continue;
                    body = 0;
                    data = head.constData() + end + 4;
                    n = head.size() - (end + 4);
                }
                if (n > 0 && ::write(file, data, size_t(n)) == n)
                    body += n;
            }
        }
    }
    if (file >= 0)
        ::close(file);
    if (sock >= 0)
        ::close(sock);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const bool complete = body == size && QFileInfo(out).size() == size;
    QFile::remove(out);
    return complete ? seconds : -1;
}

double oursSeconds(Fixture &f, qint64 size)
{
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("ours.out"));
    QFile::remove(out);
    QEventLoop loop;
    // As the download manager makes it for a camera file.
    HVHttpTransfer transfer(&f.network, QUrl(f.url()), out, 0);
    transfer.setRedirects(HVHttpTransfer::Redirects::SameHost);
    transfer.setExpectedTotal(size);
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
    ok = ok && QFileInfo(out).size() == size;
    QFile::remove(out);
    return ok ? seconds : 0;
}

// The buffered reply: every readyRead's bytes read and written by the reader.
double replySeconds(Fixture &f, qint64 size)
{
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("reply.out"));
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return 0;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    NetworkReply *reply = f.network.get(NetworkRequest(QUrl(f.url())));
    reply->setReadBufferSize(256 * 1024);
    qint64 written = 0;
    QObject::connect(reply, &NetworkReply::readyRead, &loop, [&] {
        const QByteArray data = reply->read(reply->bytesAvailable());
        written += file.write(data);
    });
    QObject::connect(reply, &NetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray rest = reply->read(reply->bytesAvailable());
    written += file.write(rest);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const bool ok = reply->error() == NetworkReply::Error::None && written == size;
    reply->deleteLater();
    file.close();
    QFile::remove(out);
    return ok ? seconds : 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void compare(benchmark::State &state, double (*ours)(Fixture &, qint64))
{
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    const qint64 size = state.range(0) << 20;
    Fixture fixture(size);
    curlSeconds(fixture, size); // warm the page cache
    // Each run's ratios, and their medians: on a shared machine one run that
    // meets another's burst of disk or CPU work does not make the figure.
    std::vector<double> vsCurl;
    std::vector<double> vsPlain;
    const qint64 rssBefore = peakRssKb();
    for (auto _ : state) {
        const double curl = curlSeconds(fixture, size);
        const double plain = plainLoopSeconds(fixture, size);
        const double mine = ours(fixture, size);
        if (curl <= 0 || plain <= 0) {
            state.SkipWithError("a reference download failed");
            return;
        }
        if (mine <= 0) {
            state.SkipWithError("the download failed");
            return;
        }
        vsCurl.push_back(curl / mine);
        vsPlain.push_back(plain / mine);
        state.SetIterationTime(mine);
    }
    state.counters["vs_curl"] = median(vsCurl);
    state.counters["vs_plain_loop"] = median(vsPlain);
    state.counters["rss_growth_MB"] = double(peakRssKb() - rssBefore) / 1024.0;
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_DownloadVsCurl(benchmark::State &state)
{
    compare(state, &oursSeconds);
}
BENCHMARK(BM_DownloadVsCurl)->Arg(200)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadVsCurl)->Arg(1024)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReplyReadIntoFile(benchmark::State &state)
{
    compare(state, &replySeconds);
}
BENCHMARK(BM_ReplyReadIntoFile)->Arg(200)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

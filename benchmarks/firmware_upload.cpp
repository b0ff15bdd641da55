// The firmware upload on the data socket (KDSocketServe, as the upload screen
// runs it) against a plain blocking write loop of the same file's bytes, both
// to a loopback peer that reads and discards, in the same run.
//
//   bench_firmware_upload --benchmark_counters_tabular=true
//
// "vs_plain" is our throughput over the loop's (at least 0.9 is the goal);
// "rss_growth_MB" is how far the resident size rose above its level before
// our upload while it ran: it stays flat as the image grows because the file
// is streamed in pieces, never read whole.
#include "BenchmarkMain.h"
#include "KDSocketServe.h"
#include "KDSocketServeDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Accepts one connection at a time on 127.0.0.1 and counts what it reads.
class Sink
{
public:
    // The port is left at 0, so the kernel picks a free one. The socket is listening before the
    // thread starts, so a client may connect as soon as the constructor returns.
    Sink()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
        ::listen(m_listen, 4);
        socklen_t len = sizeof(addr);
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // The order matters: the flag stops another round, shutting down the listening socket wakes a
    // blocked accept(), and shutting down the client ends a blocked read(). Only then can join()
    // return.
    ~Sink()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        const int client = m_client.exchange(-1);
        if (client >= 0)
            ::shutdown(client, SHUT_RDWR);
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    // A running total over all connections, never reset. A caller measures one transfer by adding
    // its size to the value read beforehand.
    qint64 received() const { return m_received.load(); }

private:
    void run()
    {
        std::vector<char> buffer(1 << 18);
        while (!m_stop) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                return;
            m_client = client;
            for (;;) {
                const ssize_t n = ::read(client, buffer.data(), buffer.size());
                // 0 means the peer closed and a negative value an error; either one ends this
                // connection only, and the loop goes back to accept().
                if (n <= 0)
                    break;
                m_received += n;
            }
            // Cleared before the close, so that from here on the destructor finds -1 and not the
            // number of a closed descriptor.
            m_client = -1;
            ::close(client);
        }
    }

    int m_listen = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_client{-1};
    std::atomic<qint64> m_received{0};
};

// The second field of statm is the resident size in pages. With 4096-byte pages, 2560 pages give
// 2560 * 4 = 10240 KB. An unreadable file gives 0.
qint64 rssKb()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// The highest resident size seen while it lives.
class RssWatch
{
public:
    // m_base is declared before m_peak, so a single reading seeds both and the growth can't be
    // negative. The thread starts in the body, once every member it uses exists.
    RssWatch() : m_base(rssKb()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const qint64 now = rssKb();
                // Only this thread writes m_peak after construction, so a separate compare and
                // store loses no update.
                if (now > m_peak)
                    m_peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~RssWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    double growthMb() const { return double(m_peak.load() - m_base) / 1024.0; }

private:
    qint64 m_base;
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Progress : KDSocketServeDelegate
{
    bool done = false;
    // Latches on exactly 100.0: a later, lower report can't clear it, so the caller has to before
    // each upload.
    void refreshUIonSocketWithPercent(AsyncSocket *, double percent) override { done = done || percent == 100.0; }
};

QString makeImage(const QTemporaryDir &dir, qint64 size)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("firmware.bin"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, '\0');
    // Keeps the low byte of each result: 17, 148, then 279 stored as 23.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 + 17);
    // The last write is cut to what remains, so the file gets exactly size bytes even when size is
    // no multiple of the block.
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), qMin<qint64>(block.size(), size - written));
    return path;
}

// Returns the seconds until the peer has read the whole file, or 0 on a timeout. rssGrowth keeps
// the largest growth over all calls and is touched only when the transfer completes.
double oursSeconds(KDSocketServe *serve, Progress &progress, const Sink &sink, const QString &path, qint64 size,
                   double *rssGrowth)
{
    const qint64 target = sink.received() + size;
    // The previous round left this true; without the reset the wait below would end before
    // anything was sent.
    progress.done = false;
    RssWatch watch;
    QElapsedTimer timer;
    timer.start();
    serve->uploadFileToCamera(path);
    // Sleeps in the event loop until the last piece has gone out, then waits
    // for the peer as the reference does.
    while (!progress.done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (timer.elapsed() > 120000)
            return 0;
    }
    while (sink.received() < target) {
        if (timer.elapsed() > 120000)
            return 0;
        std::this_thread::yield();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    *rssGrowth = qMax(*rssGrowth, watch.growthMb());
    return seconds;
}

// The reference: read the file in pieces and write each with blocking send().
double plainSeconds(int fd, const Sink &sink, const QString &path, qint64 size)
{
    // Taken before the first send, so bytes from earlier runs on the same connection don't count
    // towards this one.
    const qint64 target = sink.received() + size;
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n <= 0)
            break;
        // send() may take less than it was offered: if 300,000 of 1,048,576 bytes go out, the next
        // call offers the remaining 748,576.
        for (qint64 sent = 0; sent < n;) {
            const ssize_t w = ::send(fd, buffer.data() + sent, size_t(n - sent), 0);
            if (w <= 0)
                return 0;
            sent += w;
        }
    }
    // send() returns once the kernel has buffered the bytes, so the clock runs on until the peer
    // has read them, the same finish line as in oursSeconds().
    while (sink.received() < target) {
        if (timer.elapsed() > 120000)
            return 0;
        std::this_thread::yield();
    }
    return timer.nsecsElapsed() / 1e9;
}

void BM_FirmwareUploadVsPlainLoop(benchmark::State &state)
{
    const qint64 size = state.range(0) << 20;
    QTemporaryDir dir;
    const QString path = makeImage(dir, size);
    // One sink for each side, so neither transfer can advance the count the other waits on.
    Sink oursPeer;
    Sink plainPeer;

    qputenv("ZORVIK_CAMERA_HOST", "127.0.0.1");
    qputenv("ZORVIK_DATA_PORT", QByteArray::number(oursPeer.port()));
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    serve->reset();
    Progress progress;
    serve->setDelegate(&progress);
    serve->startConnectSocketData();
    QElapsedTimer connectTimer;
    connectTimer.start();
    // The connection is completed by the event loop, so events are pumped until it is up or 5
    // seconds have passed.
    while (!(serve->socketData() && serve->socketData()->isConnected()) && connectTimer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!serve->socketData() || !serve->socketData()->isConnected()) {
        state.SkipWithError("the data socket did not connect");
        return;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(plainPeer.port());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        state.SkipWithError("the reference socket did not connect");
        return;
    }

    double rssGrowth = 0;
    plainSeconds(fd, plainPeer, path, size); // warm the page cache
    double oursTotal = 0;
    double plainTotal = 0;
    for (auto _ : state) {
        const double plain = plainSeconds(fd, plainPeer, path, size);
        const double ours = oursSeconds(serve, progress, oursPeer, path, size, &rssGrowth);
        // Both functions report failure as 0. Leaving with break, not return, still runs the
        // socket and delegate cleanup below.
        if (ours <= 0 || plain <= 0) {
            state.SkipWithError("a transfer did not finish");
            break;
        }
        plainTotal += plain;
        oursTotal += ours;
        state.SetIterationTime(ours);
    }
    ::close(fd);
    // progress is local while the serve object is shared and outlives it, so the pointer is
    // withdrawn before this function ends.
    serve->setDelegate(nullptr);
    serve->reset();
    // With no completed round there is nothing to divide by.
    if (oursTotal <= 0)
        return;
    const double mb = double(size) / (1 << 20) * double(state.iterations());
    state.counters["ours_MBps"] = mb / oursTotal;
    state.counters["plain_MBps"] = mb / plainTotal;
    // Both sides move the same bytes, so the throughput ratio is the inverse ratio of times: 1.8 s
    // for the loop against 2.0 s for ours gives 0.9.
    state.counters["vs_plain"] = plainTotal / oursTotal;
    state.counters["rss_growth_MB"] = rssGrowth;
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_FirmwareUploadVsPlainLoop)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

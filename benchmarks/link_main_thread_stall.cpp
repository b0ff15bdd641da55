// The longest the main thread goes without a turn of its event loop while the
// camera link takes a big or flooding reply: a folder listing of 100,000
// entries read by the file browser (from the reply's last byte to the grid
// showing the records), an all-settings reply as big as the reader lets
// through read by the settings list (until the list shows its new rows), and
// 100 MB of "{" followed by an event (until the event is routed). The goal is
// under 100 ms (Release).
//
//   bench_link_main_thread_stall --benchmark_counters_tabular=true
//
// "longest_stall_ms" is the longest gap between two turns of the main
// thread's event loop, "ms_total" the whole road. Each has its reference in
// the same run, the floor: the same bytes read on the main thread by a plain
// QTcpSocket that only drops them (BM_ReferencePlainSocket…). The camera
// runs on a thread of its own with plain sockets, so none of its work lands
// on the main thread.
#include "BenchmarkMain.h"
#include "CameraMessages.h"
#include "FakeCamera.h"
#include "Fonts.h"
#include "HVFileThumbnails.h"
#include "HVFileViewController.h"
#include "HVJsonPaser.h"
#include "HVSendCommandHandler.h"
#include "HVSettingPair.h"
#include "HVSettingsViewController.h"
#include "HVThumbClient.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Only shown as the goal_ms counter beside the results; a run that goes over it still finishes
// normally.
constexpr int kGoalMs = 100;
// The camera looks listings up by the exact parameter text, switches included. If the browser
// asked with any other spelling, it would get the empty listing, and the reply held for this
// folder would never be marked as asked.
const QString kFolderParam = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ -D -S");
const QString kRootParam = QStringLiteral("/tmp/fuse_d/DCIM/ -D -S");

// A folder as a camera lists it: photos, and now and then a video followed
// by its low-resolution copy.
QByteArray folderReply(int files)
{
    QByteArray out = R"({"rval":0,"msg_id":1282,"listing":[)";
    // A rough guess per entry that spares most of the regrowing while the listing is built; a
    // wrong guess costs time, not correctness.
    out.reserve(files * 60);
    for (int i = 0; i < files; ++i) {
        if (i)
            out += ',';
        // Every part stays in range for any i: days stop at 28, so the date exists in February
        // too. For i = 19 this gives "2016-08-20 19:19:00".
        const QByteArray time = "2016-" + QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-" +
                                QByteArray::number(1 + i % 28).rightJustified(2, '0') + " " +
                                QByteArray::number(i % 24).rightJustified(2, '0') + ":" +
                                QByteArray::number(i % 60).rightJustified(2, '0') + ":00";
        // Every twentieth index becomes a video and its copy, two entries at once. With 100,000
        // files that makes 90,001 photos and 5,000 videos, plus the 5,000 "_thm" copies.
        if (i % 20 == 19) {
            const QByteArray base = cameraFileName(i, QString(), 6).toLatin1();
            out += "{\"" + base + ".mp4\":\"52428800 bytes|" + time + "\"},{\"" + base + "_thm.mp4\":\"1048576 bytes|" +
                   time + "\"}";
            // The copy uses up the next index, so the number of entries stays close to files.
            // After the video at 19, index 20 is skipped and the photos go on from 21.
            ++i;
            continue;
        }
        out += "{\"" + cameraFileName(i, QStringLiteral(".jpg"), 6).toLatin1() + "\":\"4194304 bytes|" + time + "\"}";
    }
    return out + "]}";
}

// An all-settings reply of about this many bytes: the settings a camera
// reports, then as many more as fit, each a setting name and a value text.
QByteArray settingsReply(qsizetype bytes, const QByteArray &serial)
{
    // The serial number is the one value the caller chooses, which lets a benchmark recognise the
    // reply it is waiting for once it is on screen.
    QByteArray out = R"({"rval":0,"msg_id":3,"param":[{"video_resolution":"1920x1080 30P 16:9"},)"
                     R"({"video_standard":"NTSC"},{"hw_version":"ZV_H22"},{"sw_version":"ZV_1.2.0"},)"
                     R"({"serial_number":")" +
                     serial + R"("})";
    const QByteArray end = "]}";
    out.reserve(bytes);
    for (int i = 0;; ++i) {
        // The zero-padded number keeps the names equally long and distinct. A pair takes 28 bytes
        // with "off" and 43 with the resolution text, comma included.
        const QByteArray pair = ",{\"zv_option_" + QByteArray::number(i).rightJustified(7, '0') + "\":\"" +
                                (i % 2 ? "1920x1080 30P 16:9" : "off") + "\"}";
        // The closing bracket and brace are counted before a pair is added, so the finished reply
        // never passes the limit. It stops at the first pair that does not fit, which leaves fewer
        // than 43 bytes unused.
        if (out.size() + pair.size() + end.size() > bytes)
            break;
        out += pair;
    }
    return out + end;
}

// A camera on its own thread over plain sockets: answers each command at
// once (a listing from its table, refusals for pictures), holds the reply to
// one command until released, writes bytes it is given, and on its data port
// sends a prepared block to a client that writes "go".
class ThreadCamera
{
public:
    // Both ports are known and the wake pipe exists before the thread starts, so the port getters
    // need no lock: nothing writes those fields afterwards.
    ThreadCamera()
    {
        m_commandListen = listenOn(&m_commandPort);
        m_dataListen = listenOn(&m_dataPort);
        // Without a pipe the camera still works, only more slowly: poll() skips negative
        // descriptors, and run() looks at its queue and the quit flag at least every 100 ms.
        if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
            m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { run(); });
    }
    // The thread is joined before any descriptor is closed, because run() polls and reads them
    // until its last turn. The wake byte spares the wait for the poll timeout.
    ~ThreadCamera()
    {
        m_quit = true;
        wake();
        m_thread.join();
        for (int fd : {m_commandListen, m_dataListen, m_command, m_data, m_wake[0], m_wake[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    quint16 commandPort() const { return m_commandPort; }
    quint16 dataPort() const { return m_dataPort; }

    // Used from the main thread while the camera thread may be answering, so the table is only
    // touched under m_mutex, as are the other fields the two threads share.
    void setListing(const QString &param, const QByteArray &reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listings[param] = reply;
    }
    void setSettingsReply(const QByteArray &reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settingsReply = reply;
    }
    // The reply to the command with this message id and parameter waits for release().
    void hold(const QString &param, int msgId = CameraMsg::ListFiles)
    {
        // Arms one hold at a time: a second call replaces the first and drops a reply still kept
        // back. Clearing m_asked makes asked() speak of this hold only, not of one from an earlier
        // round.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = param;
        m_heldId = msgId;
        m_heldReply.clear();
        m_asked = false;
    }
    // Turns true once the camera has received the held command and prepared its reply. Waiting for
    // it before release() keeps the time the client takes to ask out of the measurement.
    bool asked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    // Moves the kept reply to the outgoing queue and ends the hold. If the command has not come
    // yet, nothing is queued and it will be answered at once when it does.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outgoing += m_heldReply;
            m_heldReply.clear();
            m_held.clear();
            // Id 0 is what marks "nothing held". An empty parameter cannot do so, since the
            // all-settings command is held with exactly that.
            m_heldId = 0;
        }
        // Called after the lock is given up, so the woken thread does not run straight into a
        // mutex still held here.
        wake();
    }
    // Queues bytes that answer no command, such as an event or a flood. They follow whatever is
    // already queued on the command connection.
    void send(const QByteArray &bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outgoing += bytes;
        }
        wake();
    }
    void setDataBlock(const QByteArray &bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dataBlock = bytes;
    }

private:
    static int listenOn(quint16 *port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, so the system picks a free one, and getsockname() below reads back
        // which. Cameras in successive benchmarks therefore never compete for a fixed port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 4) != 0)
            return -1;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        *port = ntohs(address.sin_port);
        return fd;
    }

    void wake()
    {
        // The byte's value means nothing; it only makes poll() return. When the pipe is full the
        // write fails without harm, because a full pipe already wakes the thread. The empty if
        // merely uses up the result.
        const char byte = 1;
        if (::write(m_wake[1], &byte, 1) < 0) {
        }
    }

    static int accepted(int listenFd)
    {
        // Accepted sockets are non-blocking because one thread serves both connections: a client
        // slow to read must not keep it from the other socket or from the quit flag. It also lets
        // readCommands() read until nothing is left.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        return fd;
    }

    // Builds the reply to one command, or an empty array if that reply is being held. It takes
    // m_mutex itself, so callers must not already hold it: std::mutex cannot be locked twice by
    // the same thread.
    QByteArray answer(const QJsonObject &command)
    {
        const int id = command.value(QStringLiteral("msg_id")).toInt();
        const QString param = command.value(QStringLiteral("param")).toString();
        std::lock_guard<std::mutex> lock(m_mutex);
        QByteArray reply;
        // The 1 in "param" is the token connectLink() waits to see in the link before it calls the
        // session started.
        if (id == 257)
            reply = R"({"rval":0,"msg_id":257,"param":1})";
        else if (id == 1282)
            reply = m_listings.value(param, R"({"rval":0,"msg_id":1282,"listing":[]})");
        else if (id == CameraMsg::AllSettings && param.isEmpty() && !m_settingsReply.isEmpty())
            reply = m_settingsReply;
        else if (id == 1025 || id == 1026)
            reply = "{\"rval\":-1,\"msg_id\":" + QByteArray::number(id) + "}";
        else
            reply = "{\"rval\":0,\"msg_id\":" + QByteArray::number(id) + "}";
        // The reply is built first and then set aside, so release() only has to queue finished
        // bytes. Both id and parameter must match; the root listing, for example, passes while the
        // folder's is held.
        if (m_heldId != 0 && id == m_heldId && param == m_held) {
            m_heldReply = reply;
            m_asked = true;
            return QByteArray();
        }
        return reply;
    }

    // Drains the command socket, then answers the commands found in what has gathered. Runs on the
    // camera thread only, which is why m_pending and m_command need no lock.
    void readCommands()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(m_command, buffer, sizeof buffer);
            if (n == 0) {
                ::close(m_command); // the link closed
                m_command = -1;
                return;
            }
            // On this non-blocking socket a negative result normally means that everything has
            // been read for now, so the loop ends and the commands are looked at.
            if (n < 0)
                break;
            m_pending.append(buffer, qsizetype(n));
        }
        QByteArray replies;
        for (const QJsonObject &command : takeJsonObjects(m_pending))
            replies += answer(command);
        // Locked only after the loop, since answer() takes the same mutex for each command.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outgoing += replies;
    }

    // The camera thread's loop. Each turn takes over queued bytes if the last batch is out, waits
    // for a socket or a wake byte, then accepts, reads and writes what is ready. How far each
    // write has come is kept in locals that no other thread sees.
    void run()
    {
        QByteArray writing;
        qsizetype written = 0;
        QByteArray dataWriting;
        qsizetype dataWritten = 0;
        while (!m_quit) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The next batch is taken only when the last one is written to the end, so replies
                // never mix. Swapping the buffers instead of copying keeps the lock short even for
                // a 100 MB batch, and new bytes gather in m_outgoing meanwhile.
                if (written == writing.size() && !m_outgoing.isEmpty()) {
                    writing = std::exchange(m_outgoing, QByteArray());
                    written = 0;
                }
            }
            // POLLOUT is asked for only while bytes are left: an idle socket is nearly always
            // writable, and poll() would otherwise return at once on every turn. Connections not
            // yet made are -1, which poll() passes over.
            pollfd fds[5] = {{m_commandListen, POLLIN, 0},
                             {m_dataListen, POLLIN, 0},
                             {m_wake[0], POLLIN, 0},
                             {m_command, short(POLLIN | (written < writing.size() ? POLLOUT : 0)), 0},
                             {m_data, short(POLLIN | (dataWritten < dataWriting.size() ? POLLOUT : 0)), 0}};
            // Bytes queued between the lock above and this call are not missed, because their wake
            // byte is already in the pipe and poll() returns immediately.
            if (::poll(fds, 5, 100) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                // A new connection replaces the old one. Half-read commands and the half-written
                // batch belonged to the old client and are dropped, so the new one does not start
                // in the middle of a reply.
                if (m_command >= 0)
                    ::close(m_command);
                m_command = accepted(m_commandListen);
                m_pending.clear();
                writing.clear();
                written = 0;
            }
            if (fds[1].revents & POLLIN) {
                if (m_data >= 0)
                    ::close(m_data);
                m_data = accepted(m_dataListen);
            }
            if (fds[2].revents & POLLIN) {
                // All waiting wake bytes are emptied at once. One turn is enough for any number of
                // them, since they only say that the queue or the quit flag should be looked at.
                char drain[64];
                while (::read(m_wake[0], drain, sizeof drain) > 0) {
                }
            }
            if (m_command >= 0 && (fds[3].revents & POLLIN))
                readCommands();
            if (m_command >= 0 && (fds[3].revents & POLLOUT)) {
                // A non-blocking write may take only part of the batch; written remembers how far
                // it came, and the rest follows when the socket is writable again.
                const ssize_t n = ::write(m_command, writing.constData() + written, size_t(writing.size() - written));
                if (n > 0)
                    written += n;
            }
            if (m_data >= 0 && (fds[4].revents & POLLIN)) {
                char buffer[4096];
                const ssize_t n = ::read(m_data, buffer, sizeof buffer);
                if (n > 0 && QByteArray(buffer, int(n)).contains("go")) {
                    // Each "go" starts the block again from its first byte, so a client can ask
                    // for it once per round. The assignment shares the QByteArray's data rather
                    // than copying it under the lock.
                    std::lock_guard<std::mutex> lock(m_mutex);
                    dataWriting = m_dataBlock;
                    dataWritten = 0;
                }
            }
            if (m_data >= 0 && (fds[4].revents & POLLOUT)) {
                const ssize_t n =
                    ::write(m_data, dataWriting.constData() + dataWritten, size_t(dataWriting.size() - dataWritten));
                if (n > 0)
                    dataWritten += n;
            }
        }
    }

    int m_commandListen = -1;
    int m_dataListen = -1;
    int m_command = -1;
    int m_data = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_commandPort = 0;
    quint16 m_dataPort = 0;
    std::atomic<bool> m_quit{false};
    std::mutex m_mutex;
    QHash<QString, QByteArray> m_listings;
    QString m_held;
    int m_heldId = 0;
    QByteArray m_heldReply;
    QByteArray m_settingsReply;
    bool m_asked = false;
    QByteArray m_outgoing;
    QByteArray m_pending;
    QByteArray m_dataBlock;
    std::thread m_thread;
};

// The longest gap between two turns of the main thread's event loop while it lives.
class StallMeter
{
public:
    StallMeter()
    {
        // A zero interval makes the timer due on every turn of the event loop, so the time between
        // two ticks shows how long other work kept the loop busy.
        m_tick.setInterval(0);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            // A gap is booked by the tick that ends it. Ticks at 3, 5 and 95 ms give gaps of 3, 2
            // and 90, so the longest is 90 ms; the first one counts from the meter's construction.
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_last = 0;
        m_tick.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Turns the main thread's event loop until done() holds, or returns false after the timeout. The
// condition is tested before any event is handled, and the time only between calls, so one long
// handler can outlast the limit.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

bool connectLink(ThreadCamera &camera)
{
    // Set again for every camera, and before connecting, because each ThreadCamera listens on
    // ports of its own.
    qputenv("ZORVIK_CAMERA_HOST", "127.0.0.1");
    qputenv("ZORVIK_COMMAND_PORT", QByteArray::number(camera.commandPort()));
    qputenv("ZORVIK_DATA_PORT", QByteArray::number(camera.dataPort()));
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    // The link is one shared object for the whole process, so it is reset before it meets a new
    // camera; the benchmarks reset it again when they finish.
    serve->reset();
    HVSendCommandHandler::connectSocket();
    // Both connections must stand before the session is started; a failure here or in the token
    // wait below lets the benchmark skip instead of measuring a dead link.
    if (!spinUntil([&] { return serve->socket()->isConnected() && serve->socketData()->isConnected(); }, 10000))
        return false;
    HVSendCommandHandler::startSession();
    return spinUntil([&] { return serve->tokenNumber() == 1 && serve->continuance(); }, 10000);
}

void report(benchmark::State &state, double longestMs, double totalMs, qint64 bytes)
{
    state.counters["longest_stall_ms"] = longestMs;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["ms_total"] = totalMs;
    // Decimal megabytes: a flood of 100 << 20 braces shows as about 104.9, not 100.
    state.counters["MB"] = double(bytes) / 1e6;
}

// The file browser lists a folder of N entries through the link.
void BM_FolderListingToTheGrid(benchmark::State &state)
{
    const int files = int(state.range(0));
    ThreadCamera camera;
    const QByteArray listing = folderReply(files);
    // The root listing names a single folder, which leads the browser on to ask for the big one.
    camera.setListing(kRootParam,
                      R"({"rval":0,"msg_id":1282,"listing":[{"100MEDIA/":"0 bytes|2016-01-01 00:00:00"}]})");
    camera.setListing(kFolderParam, listing);
    if (!connectLink(camera)) {
        state.SkipWithError("no loopback camera");
        return;
    }
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        auto window = std::make_unique<Window>();
        auto *nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        // Held before the browser exists, so its request cannot slip through unheld. The window,
        // the push and the asking are then over before the meter starts.
        camera.hold(kFolderParam);
        auto *browser = new HVFileViewController();
        nav->pushViewController(browser, false);
        if (!spinUntil([&] { return camera.asked() && browser->isOnScreen(); })) {
            state.SkipWithError("the folder was not asked for");
            break;
        }
        {
            StallMeter meter;
            camera.release();
            if (!spinUntil([&] { return !browser->isLoading(); })) {
                state.SkipWithError("the listing did not complete");
                break;
            }
            // Carries out what the finished listing has posted, such as pending layout, so that
            // this work is part of ms_total.
            QCoreApplication::sendPostedEvents();
            longest = qMax(longest, meter.longestMs());
            total += meter.elapsedMs();
        }
        // Guards against a fast result from a listing that was cut short. The limit is below the
        // full count because a "_thm" copy need not be a record of its own: photos and videos
        // alone make 95,001, and 90,000 are required.
        if (browser->mutArrPhoto().size() + browser->mutArrVideo().size() < files * 9 / 10) {
            state.SkipWithError("records missing");
            break;
        }
        // Requests still waiting are dropped before the window goes, and the wait at the end of
        // the round lets running work settle, so that none of it disturbs the next round's meter.
        HVThumbClient::sharedManager()->clearQueue();
        KDSocketServe::sharedSocketServe()->removeQueue();
        window.reset();
        // Objects given to deleteLater() are destroyed here. No exec() is running in this program,
        // and processEvents() alone would leave them waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spinUntil([] { return HVFileThumbnails::isIdle() && KDSocketServe::sharedSocketServe()->continuance(); });
    }
    report(state, longest, total / double(qMax<qint64>(1, state.iterations())), listing.size());
    KDSocketServe::sharedSocketServe()->reset();
}
// The timed loop also covers building and closing the window, so the time column is larger than
// the road measured; the counters hold the figures to read. The fixed three rounds keep the run
// short.
BENCHMARK(BM_FolderListingToTheGrid)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The settings list reads all settings again (as after a resolution change)
// and the camera answers with the biggest reply the reader takes: from the
// reply's first byte to the list showing the rows built from it.
void BM_SettingsReplyToTheList(benchmark::State &state)
{
    ThreadCamera camera;
    if (!connectLink(camera)) {
        state.SkipWithError("no loopback camera");
        return;
    }
    qint64 bytes = 0;
    double longest = 0;
    double total = 0;
    int round = 0;
    for (auto _ : state) {
        // A new serial each round, "ZV00000001" and then "ZV00000002", so a value left from an
        // earlier round cannot pass for the new reply.
        const QByteArray serial = "ZV" + QByteArray::number(++round).rightJustified(8, '0');
        const QByteArray reply = settingsReply(HVJsonPaser::kMaxObjectSize, serial);
        bytes = reply.size();
        camera.setSettingsReply(reply);
        auto window = std::make_unique<Window>();
        auto *nav = new JNFatherNavigationController(new ViewController());
        window->setRootViewController(nav);
        window->show();
        auto *list = new HVSettingsViewController();
        nav->pushViewController(list, false);
        // The list's own start must be over before the hold is set, so that the held command is
        // the one sent just below.
        if (!spinUntil([&] { return list->isOnScreen() && KDSocketServe::sharedSocketServe()->continuance(); })) {
            state.SkipWithError("the settings list did not come up");
            break;
        }
        camera.hold(QString(), CameraMsg::AllSettings);
        HVSendCommandHandler::getAllCurrentSettings();
        if (!spinUntil([&] { return camera.asked(); })) {
            state.SkipWithError("all settings were not asked for");
            break;
        }
        // The row is looked up afresh on each call, since the rows may be rebuilt while the reply
        // is taken in; until the setting is there the index is negative and at() must not be
        // reached.
        const auto serialShown = [&] {
            const int row = list->findSettingIndexByType(QStringLiteral("serial_number"));
            return row >= 0 && list->settings().at(row)->value == QLatin1String(serial);
        };
        {
            StallMeter meter;
            camera.release();
            if (!spinUntil(serialShown)) {
                state.SkipWithError("the list did not show the new settings");
                break;
            }
            QCoreApplication::sendPostedEvents();
            longest = qMax(longest, meter.longestMs());
            total += meter.elapsedMs();
        }
        KDSocketServe::sharedSocketServe()->removeQueue();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spinUntil([] { return KDSocketServe::sharedSocketServe()->continuance(); });
    }
    report(state, longest, total / double(qMax<qint64>(1, state.iterations())), bytes);
    KDSocketServe::sharedSocketServe()->reset();
}
BENCHMARK(BM_SettingsReplyToTheList)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the main thread pays for that reply before the list sees it, step by
// step: the link's reader taking the bytes as they come (64 KB at a time,
// "reader_ms"), the reply map it hands on ("reply_map_ms"), and the reply
// text read again in member order into the settings' pairs ("pairs_ms").
void BM_SettingsReplyReaderSteps(benchmark::State &state)
{
    // No camera and no event loop here: the steps are called directly, so the three times can be
    // set against the stall seen through the link.
    const QByteArray reply = settingsReply(HVJsonPaser::kMaxObjectSize, "ZV00000001");
    constexpr qsizetype kPiece = 64 * 1024;
    double readerMs = 0;
    double mapMs = 0;
    double pairsMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The scan state lives across the pieces together with the buffer, so each call can go on
        // where the last one stopped. Bytes reported as consumed are removed before the next piece
        // is added.
        HVJsonPaser::ScanState scan;
        QByteArray buffer;
        QList<ParsedJson> objects;
        for (qsizetype at = 0; at < reply.size(); at += kPiece) {
            buffer.append(reply.constData() + at, qMin(kPiece, reply.size() - at));
            HVJsonPaser::SplitResult result = HVJsonPaser::split(buffer, &scan);
            buffer.remove(0, result.consumed);
            objects += result.objects;
        }
        readerMs += double(clock.nsecsElapsed()) / 1e6;
        // The reply must come out as exactly one object; otherwise the two later steps would be
        // timed on nothing, and front() on an empty list is not allowed.
        if (objects.size() != 1) {
            state.SkipWithError("the reader did not take the reply");
            break;
        }
        clock.restart();
        const QVariantMap map = HVJsonPaser::replyMap(objects.front());
        mapMs += double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        const HVSettingPairs pairs =
            HVSettingPairList::fromReplyText(map.value(QLatin1String(HVJsonPaser::kReplyTextKey)).toByteArray());
        pairsMs += double(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(pairs.size());
    }
    const double n = double(qMax<qint64>(1, state.iterations()));
    state.counters["reader_ms"] = readerMs / n;
    state.counters["reply_map_ms"] = mapMs / n;
    state.counters["pairs_ms"] = pairsMs / n;
    state.counters["MB"] = double(reply.size()) / 1e6;
}
BENCHMARK(BM_SettingsReplyReaderSteps)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 MB of "{", then an event: until the event has been routed.
void BM_BraceFloodThroughTheLink(benchmark::State &state)
{
    const qint64 megabytes = state.range(0);
    ThreadCamera camera;
    if (!connectLink(camera)) {
        state.SkipWithError("no loopback camera");
        return;
    }
    // The size goes through an int, which holds 100 << 20 = 104,857,600 easily but would overflow
    // from 2048 MB on. The event at the end is the only sign that the reader got through the
    // braces.
    const QByteArray flood = QByteArray(int(megabytes << 20), '{') + R"({"msg_id":7,"type":"flood_end"})";
    QObject observer;
    int ends = 0;
    // Other events may arrive under the same notification, so only the type "flood_end" counts.
    NotificationCenter::defaultCenter().addObserver(&observer, LinkNotification::Video, [&](const Notification &n) {
        if (n.object.toMap().value(QStringLiteral("type")).toString() == QLatin1String("flood_end"))
            ++ends;
    });
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        // The count runs on over the rounds, so each round waits for it to pass its own starting
        // value.
        const int before = ends;
        StallMeter meter;
        camera.send(flood);
        if (!spinUntil([&] { return ends > before; }, 600000)) {
            state.SkipWithError("the event after the flood never came");
            break;
        }
        longest = qMax(longest, meter.longestMs());
        total += meter.elapsedMs();
    }
    // The observer and the counter its handler writes to live on this stack, so the registration
    // must end before the function returns.
    NotificationCenter::defaultCenter().removeObserver(&observer);
    report(state, longest, total / double(qMax<qint64>(1, state.iterations())), flood.size());
    KDSocketServe::sharedSocketServe()->reset();
}
BENCHMARK(BM_BraceFloodThroughTheLink)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for each: the same bytes read on the main thread and dropped.
void referencePlainSocket(benchmark::State &state, const QByteArray &bytes)
{
    ThreadCamera camera;
    // Set before connecting, so the block is in place when the first "go" arrives.
    camera.setDataBlock(bytes);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, camera.dataPort());
    if (!socket.waitForConnected(5000)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    qint64 received = 0;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll().size(); });
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        // Each "go" brings exactly one block, and a round ends only when all of it has been read,
        // so nothing is left over to count in the next.
        received = 0;
        StallMeter meter;
        socket.write("go");
        if (!spinUntil([&] { return received >= bytes.size(); })) {
            state.SkipWithError("read did not complete");
            break;
        }
        longest = qMax(longest, meter.longestMs());
        total += meter.elapsedMs();
    }
    report(state, longest, total / double(qMax<qint64>(1, state.iterations())), bytes.size());
}

void BM_ReferencePlainSocketListing(benchmark::State &state)
{
    referencePlainSocket(state, folderReply(int(state.range(0))));
}
BENCHMARK(BM_ReferencePlainSocketListing)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferencePlainSocketSettingsReply(benchmark::State &state)
{
    referencePlainSocket(state, settingsReply(HVJsonPaser::kMaxObjectSize, "ZV00000001"));
}
BENCHMARK(BM_ReferencePlainSocketSettingsReply)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferencePlainSocketBraceFlood(benchmark::State &state)
{
    // Must stay the same bytes as in BM_BraceFloodThroughTheLink, or the floor no longer fits the
    // row it is compared with.
    referencePlainSocket(state, QByteArray(int(state.range(0) << 20), '{') + R"({"msg_id":7,"type":"flood_end"})");
}
BENCHMARK(BM_ReferencePlainSocketBraceFlood)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so anything that decides how
    // to draw has to come first.
    drawOffscreenUnlessTold();
    // A fresh directory for each run, removed at the end. It is declared before the application
    // and so outlives it.
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    Fonts::install();
    return runBenchmarks(argc, argv);
}

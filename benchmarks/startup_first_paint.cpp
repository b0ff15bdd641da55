// Start-up as the user sees it: the time from starting the application's
// process (with a fresh ZORVIK_HOME, as on a first start) to its first window
// painted, side by side with a bare Qt Widgets program that paints one window
// (the floor: loading Qt, connecting to the display, one paint). Each round
// starts the reference and then the application, so both see the same machine.
//
//   QT_QPA_PLATFORM=offscreen bench_startup_first_paint --benchmark_counters_tabular=true
//
// app_ms and reference_ms are the median over the rounds, *_min_ms the best;
// ratio is the median of app over reference, round by round. The server and
// camera addresses point at closed ports on 127.0.0.1.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

qint64 steadyNowNs()
{
    return qint64(std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Milliseconds from starting the program to its first paint, or -1.
double firstPaintMs(const QString &program, QString *error)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return -1;
    }
    const QString stampFile = home.filePath(QStringLiteral("first-paint"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORVIK_HOME"), home.path());
    env.insert(QStringLiteral("ZORVIK_FIRST_PAINT_FILE"), stampFile);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
    // Nothing leaves this machine: every address is a closed loopback port.
    env.insert(QStringLiteral("ZORVIK_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("ZORVIK_CAMERA_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("ZORVIK_COMMAND_PORT"), QStringLiteral("9"));
    env.insert(QStringLiteral("ZORVIK_DATA_PORT"), QStringLiteral("9"));
    env.insert(QStringLiteral("ZORVIK_CAMERA_HTTP"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("ZORVIK_LIVE_URL"), QStringLiteral("rtsp://127.0.0.1:9/live"));

    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = steadyNowNs();
    process.start();
    if (!process.waitForStarted(30000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        *error = program + QStringLiteral(" did not start or did not end");
        return -1;
    }
    QFile stamp(stampFile);
    if (!stamp.open(QIODevice::ReadOnly)) {
        *error = program + QStringLiteral(" ended without painting (no ZORVIK_FIRST_PAINT_FILE written)");
        return -1;
    }
    bool ok = false;
    const qint64 painted = stamp.readAll().trimmed().toLongLong(&ok);
    if (!ok) {
        *error = QStringLiteral("unreadable first-paint time");
        return -1;
    }
    return double(painted - started) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_StartupFirstPaint(benchmark::State &state)
{
    const QString app = QStringLiteral(ZORVIK_APP);
    const QString reference = QStringLiteral(FIRST_PAINT_REFERENCE);
    // One unmeasured start of each: the files are in the page cache for every round.
    QString error;
    if (firstPaintMs(reference, &error) < 0 || firstPaintMs(app, &error) < 0) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    std::vector<double> appMs;
    std::vector<double> referenceMs;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double ref = firstPaintMs(reference, &error);
        const double ours = ref < 0 ? -1 : firstPaintMs(app, &error);
        if (ours < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(ours / 1000.0);
        appMs.push_back(ours);
        referenceMs.push_back(ref);
        ratios.push_back(ours / ref);
    }
    state.counters["app_ms"] = median(appMs);
    state.counters["app_min_ms"] = *std::min_element(appMs.begin(), appMs.end());
    state.counters["reference_ms"] = median(referenceMs);
    state.counters["reference_min_ms"] = *std::min_element(referenceMs.begin(), referenceMs.end());
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_StartupFirstPaint)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

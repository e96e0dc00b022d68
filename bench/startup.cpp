// Start-up time of the desktop program: from starting the process to the main
// window FoAblak shown (offscreen, without login), median of several starts.
//   bench_startup [runs]    (default 9; the first start, which writes kelvos.ini, is reported apart)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Start {
    double wallMs = -1;     // process start to the "shown" line on its output
    double insideMs = -1;   // main() to the shown window, as the program measured it
};

Start runOnce(const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KELVOS_HOME", home);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(KELVOS_BINARY), {"--measure-startup"});
    Start s;
    QByteArray out;
    while (p.waitForReadyRead(30000)) {
        out += p.readAllStandardOutput();
        const int at = out.indexOf("FoAblak shown: ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            s.wallMs = double(clock.nsecsElapsed()) / 1e6;
            s.insideMs = out.mid(at + 15, out.indexOf(" ms", at) - at - 15).toDouble();
            break;
        }
    }
    p.waitForFinished(30000);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? -1 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir home;
    const Start first = runOnce(home.path());
    std::vector<double> wall, inside;
    for (int i = 0; i < runs; ++i) {
        const Start s = runOnce(home.path());
        if (s.wallMs < 0) {
            std::fprintf(stderr, "start %d: the main window was not reported\n", i + 1);
            return 1;
        }
        wall.push_back(s.wallMs);
        inside.push_back(s.insideMs);
    }
    std::printf("Start-up to FoAblak shown (offscreen, no login), %d starts:\n", runs);
    std::printf("  first start (creates kelvos.ini and folders): %.1f ms\n", first.wallMs);
    std::printf("  median from process start:                   %.1f ms (min %.1f, max %.1f)\n", median(wall),
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()));
    std::printf("  median inside the program (main to shown):   %.1f ms\n", median(inside));
    return 0;
}

// The one entry of every benchmark program: Qt classes (fonts, images, text) need an application object.
#include <benchmark/benchmark.h>

#ifdef ZV_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication; // the programs that measure windows
#else
#include <QGuiApplication>
using BenchApplication = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

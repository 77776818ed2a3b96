// The overlay draws one frame per display refresh: a frame has to fit well inside 16 ms, the blurred frames of the
// focus effect included.
#include "expansion/ExpansionAnimations.h"
#include "expansion/ExpansionScene.h"
#include "expansion/GaussianBlur.h"
#include "expansion/OverlayLayout.h"

#include <QPainter>

#include <benchmark/benchmark.h>

using namespace zv;

namespace {

ExpansionScene sampleScene()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    return OverlayLayout::makeScene(QStringLiteral("Kind regards,\nAda Lovelace\nAnalytical Engine Works, London"),
                                    QStringLiteral(";kr"), font, 20, 30, OverlayLayout::colors(false));
}

void drawFrames(benchmark::State& state, ExpansionEffect effect, double devicePixelRatio)
{
    const ExpansionScene scene = sampleScene();
    QImage image(int(900 * devicePixelRatio), int(300 * devicePixelRatio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    int frame = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        scene.draw(&painter, effect, (frame++ % 60) / 60.0, QPointF(80, 80));
    }
}

void BM_DrawGlide(benchmark::State& state)
{
    drawFrames(state, ExpansionEffect::Glide, 1);
}
void BM_DrawDecode(benchmark::State& state)
{
    drawFrames(state, ExpansionEffect::Decode, 1);
}
void BM_DrawFocus(benchmark::State& state)
{
    drawFrames(state, ExpansionEffect::Focus, 1);
}
void BM_DrawFocusHiDpi(benchmark::State& state)
{
    drawFrames(state, ExpansionEffect::Focus, 2);
}

// Everything an overlay measures happens once when it is set up; the text limits (2000 characters, 20 lines) bound
// that work, which should stay within a frame.
void BM_MakeSceneAtLimits(benchmark::State& state)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    const QString line = QStringLiteral("Kind regards from the Analytical Engine Works in London, ever yours, Ada L. ");
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines.append(line.left(99));
    const QString text = lines.join(QLatin1Char('\n')); // 20 × 99 characters + 19 line feeds
    for (auto _ : state) {
        const ExpansionScene scene =
            OverlayLayout::makeScene(text, QStringLiteral(";kr"), font, 20, 30, OverlayLayout::colors(false));
        benchmark::DoNotOptimize(scene.offsets.size());
    }
}

void BM_Blur(benchmark::State& state)
{
    QImage image(1200, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(20, 20, 20, 255));
    for (auto _ : state) {
        QImage copy = image.copy();
        gaussianBlur(copy, double(state.range(0)));
        benchmark::DoNotOptimize(copy.constBits());
    }
}

} // namespace

BENCHMARK(BM_DrawGlide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFocus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFocusHiDpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeSceneAtLimits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Arg(2)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

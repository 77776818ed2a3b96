#include "GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zv {

std::vector<float> gaussianKernel(double sigma)
{
    if (!(sigma > 0))
        return { 1.0f };
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> weights(size_t(radius) + 1);
    double sum = 0;
    for (int i = 0; i <= radius; ++i) {
        weights[size_t(i)] = std::exp(-0.5 * (i * i) / (sigma * sigma));
        sum += i == 0 ? weights[0] : 2 * weights[size_t(i)];
    }
    std::vector<float> kernel;
    kernel.reserve(weights.size());
    for (double w : weights)
        kernel.push_back(float(w / sum));
    return kernel;
}

namespace {

    // One pass along a run of `count` pixels spaced `stride` apart; `line` is scratch of the run's length.
    void blurRun(QRgb* first, int count, qsizetype stride, const std::vector<float>& kernel,
        std::vector<std::array<float, 4>>& line)
    {
        const int radius = int(kernel.size()) - 1;
        line.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            const QRgb p = first[i * stride];
            line[size_t(i)] = { float(qAlpha(p)), float(qRed(p)), float(qGreen(p)), float(qBlue(p)) };
        }
        for (int i = 0; i < count; ++i) {
            std::array<float, 4> acc { 0, 0, 0, 0 };
            for (int k = -radius; k <= radius; ++k) {
                const auto& src = line[size_t(std::clamp(i + k, 0, count - 1))];
                const float w = kernel[size_t(std::abs(k))];
                for (int c = 0; c < 4; ++c)
                    acc[size_t(c)] += w * src[size_t(c)];
            }
            const auto channel = [&](int c) { return std::clamp(int(std::lround(acc[size_t(c)])), 0, 255); };
            const int a = channel(0);
            // Rounding may lift a colour a hair above its alpha; premultiplied pixels must never have that.
            first[i * stride] = qRgba(std::min(channel(1), a), std::min(channel(2), a), std::min(channel(3), a), a);
        }
    }

} // namespace

void gaussianBlur(QImage& image, double sigma)
{
    if (image.isNull() || !(sigma > 0))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::vector<float> kernel = gaussianKernel(sigma);
    const int width = image.width();
    const int height = image.height();
    const qsizetype rowStride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    std::vector<std::array<float, 4>> line;
    for (int y = 0; y < height; ++y)
        blurRun(bits + y * rowStride, width, 1, kernel, line);
    for (int x = 0; x < width; ++x)
        blurRun(bits + x, height, rowStride, kernel, line);
}

} // namespace zv

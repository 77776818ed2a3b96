#include "GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zv {

std::vector<float> gaussianKernel(double sigma)
{
    if (!(sigma > 0))
        return {1.0f};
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

std::vector<int> boxRadiiForGaussian(double sigma)
{
    // Three box passes whose combined variance matches sigma² as closely as odd widths allow.
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double lowerCount =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int m = int(std::lround(lowerCount));
    std::vector<int> radii;
    for (int i = 0; i < passes; ++i)
        radii.push_back(((i < m ? lower : upper) - 1) / 2);
    return radii;
}

namespace {

// Above this sigma three box passes stand in for the exact kernel: their cost does not grow with the radius,
// which keeps the first, most blurred frames of an effect within a display frame.
constexpr double exactKernelLimit = 3;

// The image as floats, four channels per pixel (alpha first), rows one after the other. Both directions work
// on whole rows, so the vertical passes read memory in order too.
struct Planes
{
    int width = 0;
    int height = 0;
    std::vector<float> values;
    float* row(int y) { return values.data() + size_t(y) * size_t(width) * 4; }
    const float* row(int y) const { return values.data() + size_t(y) * size_t(width) * 4; }
    const float* clampedRow(int y) const { return row(std::clamp(y, 0, height - 1)); }
};

Planes load(const QImage& image)
{
    Planes planes {image.width(), image.height(), {}};
    planes.values.resize(size_t(planes.width) * size_t(planes.height) * 4);
    for (int y = 0; y < planes.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        float* out = planes.row(y);
        for (int x = 0; x < planes.width; ++x) {
            out[4 * x] = float(qAlpha(line[x]));
            out[4 * x + 1] = float(qRed(line[x]));
            out[4 * x + 2] = float(qGreen(line[x]));
            out[4 * x + 3] = float(qBlue(line[x]));
        }
    }
    return planes;
}

void store(const Planes& planes, QImage& image)
{
    for (int y = 0; y < planes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float* in = planes.row(y);
        for (int x = 0; x < planes.width; ++x) {
            const auto channel = [&](int c) { return std::min(int(std::max(in[4 * x + c], 0.0f) + 0.5f), 255); };
            const int a = channel(0);
            // Rounding may lift a colour a hair above its alpha; premultiplied pixels must never have that.
            line[x] = qRgba(std::min(channel(1), a), std::min(channel(2), a), std::min(channel(3), a), a);
        }
    }
}

// Horizontal passes, one row at a time; `line` holds the row with copies of its edge pixels on both sides.
struct RowPass
{
    std::vector<float> line;
    int pad = 0;
    int count = 0;

    void load(const float* row, int n, int padding)
    {
        count = n;
        pad = padding;
        line.resize(size_t(n + 2 * padding) * 4);
        std::copy(row, row + size_t(n) * 4, line.begin() + pad * 4);
        for (int i = 0; i < pad; ++i) {
            std::copy(row, row + 4, line.begin() + i * 4);
            std::copy(row + (n - 1) * 4, row + n * 4, line.begin() + (pad + n + i) * 4);
        }
    }
    const float* at(int i) const { return line.data() + size_t(i + pad) * 4; }

    void convolve(const std::vector<float>& kernel, float* out) const
    {
        const int radius = int(kernel.size()) - 1;
        for (int i = 0; i < count; ++i) {
            float acc[4];
            for (int c = 0; c < 4; ++c)
                acc[c] = kernel[0] * at(i)[c];
            for (int k = 1; k <= radius; ++k) {
                const float* before = at(i - k);
                const float* after = at(i + k);
                for (int c = 0; c < 4; ++c)
                    acc[c] += kernel[size_t(k)] * (before[c] + after[c]);
            }
            std::copy(acc, acc + 4, out + i * 4);
        }
    }

    void box(int radius, float* out) const
    {
        const double scale = 1.0 / (2 * radius + 1);
        double sum[4] = {0, 0, 0, 0};
        for (int k = -radius; k <= radius; ++k)
            for (int c = 0; c < 4; ++c)
                sum[c] += at(k)[c];
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 4; ++c) {
                out[i * 4 + c] = float(sum[c] * scale);
                sum[c] += double(at(i + radius + 1)[c]) - double(at(i - radius)[c]);
            }
        }
    }
};

void blurRows(Planes& planes, double sigma)
{
    RowPass pass;
    if (sigma <= exactKernelLimit) {
        const auto kernel = gaussianKernel(sigma);
        for (int y = 0; y < planes.height; ++y) {
            pass.load(planes.row(y), planes.width, int(kernel.size()));
            pass.convolve(kernel, planes.row(y));
        }
        return;
    }
    const auto radii = boxRadiiForGaussian(sigma);
    const int pad = *std::max_element(radii.begin(), radii.end()) + 1;
    for (int y = 0; y < planes.height; ++y) {
        for (int radius : radii) {
            pass.load(planes.row(y), planes.width, pad);
            pass.box(radius, planes.row(y));
        }
    }
}

void blurColumns(Planes& planes, double sigma)
{
    Planes out {planes.width, planes.height, std::vector<float>(planes.values.size())};
    const size_t rowLength = size_t(planes.width) * 4;
    if (sigma <= exactKernelLimit) {
        const auto kernel = gaussianKernel(sigma);
        for (int y = 0; y < planes.height; ++y) {
            float* dst = out.row(y);
            const float* centre = planes.row(y);
            for (size_t i = 0; i < rowLength; ++i)
                dst[i] = kernel[0] * centre[i];
            for (int k = 1; k < int(kernel.size()); ++k) {
                const float* above = planes.clampedRow(y - k);
                const float* below = planes.clampedRow(y + k);
                const float w = kernel[size_t(k)];
                for (size_t i = 0; i < rowLength; ++i)
                    dst[i] += w * (above[i] + below[i]);
            }
        }
        planes.values.swap(out.values);
        return;
    }
    std::vector<double> sum(rowLength);
    for (int radius : boxRadiiForGaussian(sigma)) {
        const double scale = 1.0 / (2 * radius + 1);
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int k = -radius; k <= radius; ++k) {
            const float* row = planes.clampedRow(k);
            for (size_t i = 0; i < rowLength; ++i)
                sum[i] += row[i];
        }
        for (int y = 0; y < planes.height; ++y) {
            float* dst = out.row(y);
            const float* entering = planes.clampedRow(y + radius + 1);
            const float* leaving = planes.clampedRow(y - radius);
            for (size_t i = 0; i < rowLength; ++i) {
                dst[i] = float(sum[i] * scale);
                sum[i] += double(entering[i]) - double(leaving[i]);
            }
        }
        planes.values.swap(out.values);
    }
}

} // namespace

void gaussianBlur(QImage& image, double sigma)
{
    if (image.isNull() || !(sigma > 0))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Planes planes = load(image);
    blurRows(planes, sigma);
    blurColumns(planes, sigma);
    store(planes, image);
}

} // namespace zv

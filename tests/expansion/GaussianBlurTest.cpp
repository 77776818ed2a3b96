#include "expansion/GaussianBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace zv;

namespace {

QImage filled(QSize size, QRgb premultiplied)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(premultiplied);
    return image;
}

long alphaSum(const QImage& image)
{
    long sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

} // namespace

TEST(GaussianBlur, KernelIsNormalised)
{
    for (double sigma : {0.06, 0.5, 1.0, 3.7, 12.0}) {
        const auto kernel = gaussianKernel(sigma);
        ASSERT_GE(kernel.size(), 2u);
        EXPECT_GE(double(kernel.size() - 1), std::ceil(3 * sigma) - 1e-9) << sigma;
        const double sum = kernel[0] + 2 * std::accumulate(kernel.begin() + 1, kernel.end(), 0.0);
        EXPECT_NEAR(sum, 1, 1e-5) << sigma;
    }
    EXPECT_EQ(gaussianKernel(0), std::vector<float> {1});
}

TEST(GaussianBlur, BoxPassesMatchTheVariance)
{
    for (double sigma : {3.5, 6.0, 12.0, 24.0}) {
        double variance = 0;
        for (int r : boxRadiiForGaussian(sigma))
            variance += ((2.0 * r + 1) * (2.0 * r + 1) - 1) / 12;
        EXPECT_NEAR(std::sqrt(variance), sigma, 0.5) << sigma;
    }
}

TEST(GaussianBlur, SpreadsAPointAndKeepsItsWeight)
{
    // Sigma 3 takes the exact kernel, 6 the box passes.
    for (double sigma : {3.0, 6.0}) {
        SCOPED_TRACE(sigma);
        QImage image = filled({81, 81}, 0);
        image.setPixel(40, 40, qRgba(255, 255, 255, 255));
        image.setPixel(41, 40, qRgba(255, 255, 255, 255));
        gaussianBlur(image, sigma);
        EXPECT_LT(qAlpha(image.pixel(40, 40)), 40);
        EXPECT_GT(qAlpha(image.pixel(40 + int(sigma), 40)), 0);
        EXPECT_GT(qAlpha(image.pixel(40, 40 - int(sigma))), 0);
        EXPECT_EQ(qAlpha(image.pixel(41 + int(3 * sigma) + 2, 40)), 0); // beyond three sigma
        EXPECT_NEAR(double(alphaSum(image)), 510, 80); // rounding of many faint pixels
        EXPECT_EQ(image.pixel(43, 38), image.pixel(38, 42)); // symmetric about the pair
    }
}

TEST(GaussianBlur, UniformImageStaysUniformUpToTheEdges)
{
    // Pixels beyond the border repeat the edge: a filled block does not fade at the image's border.
    const QRgb violet = qPremultiply(qRgba(124, 92, 255, 180));
    QImage image = filled({30, 12}, violet);
    gaussianBlur(image, 4);
    for (QPoint p : {QPoint(0, 0), QPoint(29, 11), QPoint(15, 6)})
        EXPECT_EQ(image.pixel(p), violet) << p.x() << "," << p.y();
}

TEST(GaussianBlur, TransparentNeighboursDoNotDarkenTheColour)
{
    // Half opaque violet, half transparent black: blurring premultiplied channels keeps the edge violet, only
    // thinner, instead of mixing in the transparent pixels' black.
    QImage image = filled({40, 4}, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgba(124, 92, 255, 255));
    gaussianBlur(image, 2);
    for (int x = 17; x < 23; ++x) {
        const QRgb p = image.pixel(x, 1);
        ASSERT_GT(qAlpha(p), 20) << x;
        EXPECT_LE(qRed(p), qAlpha(p));
        EXPECT_LE(qBlue(p), qAlpha(p));
        const QRgb plain = qUnpremultiply(p);
        EXPECT_NEAR(qRed(plain), 124, 6) << x;
        EXPECT_NEAR(qGreen(plain), 92, 6) << x;
        EXPECT_NEAR(qBlue(plain), 255, 6) << x;
    }
}

TEST(GaussianBlur, ConvertsStraightAlphaImages)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 128));
    gaussianBlur(image, 1);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(4, 4), qPremultiply(qRgba(255, 0, 0, 128)));
}

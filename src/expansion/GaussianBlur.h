#pragma once

#include <QImage>

#include <vector>

namespace zv {

// The normalised weights of a Gaussian of the given sigma, from the centre outwards to 3 sigma.
std::vector<float> gaussianKernel(double sigma);

// Radii of three box blurs that together approximate a Gaussian of the given sigma.
std::vector<int> boxRadiiForGaussian(double sigma);

// Blurs an image in place with a separable Gaussian. The image is converted to premultiplied ARGB32 first, because
// blurring premultiplied channels is what keeps transparent pixels from darkening their neighbours. Pixels beyond
// the edges count as copies of the edge, so a blurred block does not fade at the image border. Large sigmas use three
// box passes, whose cost does not grow with the radius.
void gaussianBlur(QImage& image, double sigma);

} // namespace zv

#pragma once

#include "preferences/ExpansionEffect.h"

#include <QImage>
#include <QRect>

#include <array>

namespace zv::effects_sheet {

// Every drawn effect at five moments, light on the left and dark on the right, for a two-line snippet: one picture
// to look at all effects at once.
inline constexpr std::array<ExpansionEffect, 10> effects {
    ExpansionEffect::Glide,   ExpansionEffect::Typewriter, ExpansionEffect::Pill,   ExpansionEffect::Sweep,
    ExpansionEffect::Pop,     ExpansionEffect::Unfold,     ExpansionEffect::Decode, ExpansionEffect::Focus,
    ExpansionEffect::SlideIn, ExpansionEffect::Bubble};
inline constexpr std::array<double, 5> moments {0.1, 0.3, 0.5, 0.7, 0.95};

QImage draw();
// The cell of one effect at one moment in the sheet.
QRect cell(int effectIndex, int momentIndex, bool dark);
QColor background(bool dark);

} // namespace zv::effects_sheet

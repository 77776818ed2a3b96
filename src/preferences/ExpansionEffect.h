#pragma once

#include <QString>

#include <array>
#include <optional>

namespace zv {

// What is shown while a typed abbreviation is replaced. The raw values are the stored and synced forms.
enum class ExpansionEffect { Off, Glide, Typewriter, Pill, Sweep, Pop, Unfold, Decode, Focus, SlideIn, Bubble };

// Every effect, in the order lists show them.
const std::array<ExpansionEffect, 11>& allExpansionEffects();

QString rawValue(ExpansionEffect effect);
// Exact, case-sensitive match of a raw value; any other text gives nothing.
std::optional<ExpansionEffect> expansionEffectFromRawValue(const QString& raw);
QString displayName(ExpansionEffect effect);
// Drawn by the overlay at the caret while the text is pasted; the typewriter changes the insertion instead.
bool isOverlayEffect(ExpansionEffect effect);
// Made of translucency (fading sparks, a blur): drawn only where a compositing manager runs. The other overlay
// effects are drawn without one too, in a window shaped like what they draw, without their soft edges and fade.
bool needsCompositor(ExpansionEffect effect);

} // namespace zv

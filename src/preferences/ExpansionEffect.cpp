#include "ExpansionEffect.h"

#include <QCoreApplication>

namespace zv {

namespace {

struct EffectInfo
{
    ExpansionEffect effect;
    const char* raw;
    const char* name;
    const char* comment;
};

constexpr EffectInfo effectInfos[] = {
    {ExpansionEffect::Off, "off", "Off", "Settings › Animation: no effect when an abbreviation is replaced"},
    {ExpansionEffect::Glide, "glide", "Glide", "Settings › Animation: an effect; the lines fade in and glide up"},
    {ExpansionEffect::Typewriter, "typewriter", "Typewriter",
     "Settings › Animation: an effect; the text types itself out"},
    {ExpansionEffect::Pill, "pill", "Pill",
     "Settings › Animation: an effect; the abbreviation becomes a violet pill that grows into the text"},
    {ExpansionEffect::Sweep, "sweep", "Sweep",
     "Settings › Animation: an effect; a violet light sweeps across and leaves the text"},
    {ExpansionEffect::Pop, "pop", "Pop", "Settings › Animation: an effect; the abbreviation pops with sparks"},
    {ExpansionEffect::Unfold, "unfold", "Unfold", "Settings › Animation: an effect; the lines flip open like a blind"},
    {ExpansionEffect::Decode, "decode", "Decode",
     "Settings › Animation: an effect; random characters resolve into the text"},
    {ExpansionEffect::Focus, "focus", "Focus", "Settings › Animation: an effect; the text sharpens into place"},
    {ExpansionEffect::SlideIn, "slide_in", "Slide In",
     "Settings › Animation: an effect; the lines slide in from the right"},
    {ExpansionEffect::Bubble, "bubble", "Bubble",
     "Settings › Animation: an effect; the abbreviation inflates into a bubble that pops"},
};

const EffectInfo& infoOf(ExpansionEffect effect)
{
    return effectInfos[int(effect)];
}

} // namespace

const std::array<ExpansionEffect, 11>& allExpansionEffects()
{
    static const std::array<ExpansionEffect, 11> all {
        ExpansionEffect::Off,   ExpansionEffect::Glide,   ExpansionEffect::Typewriter, ExpansionEffect::Pill,
        ExpansionEffect::Sweep, ExpansionEffect::Pop,     ExpansionEffect::Unfold,     ExpansionEffect::Decode,
        ExpansionEffect::Focus, ExpansionEffect::SlideIn, ExpansionEffect::Bubble};
    return all;
}

QString rawValue(ExpansionEffect effect)
{
    return QString::fromLatin1(infoOf(effect).raw);
}

std::optional<ExpansionEffect> expansionEffectFromRawValue(const QString& raw)
{
    for (const EffectInfo& info : effectInfos) {
        if (raw == QLatin1String(info.raw))
            return info.effect;
    }
    return std::nullopt;
}

QString displayName(ExpansionEffect effect)
{
    const EffectInfo& info = infoOf(effect);
    return QCoreApplication::translate("ExpansionEffect", info.name, info.comment);
}

bool isOverlayEffect(ExpansionEffect effect)
{
    return effect != ExpansionEffect::Off && effect != ExpansionEffect::Typewriter;
}

bool needsCompositor(ExpansionEffect effect)
{
    return effect == ExpansionEffect::Pop || effect == ExpansionEffect::Focus;
}

} // namespace zv

#include "preferences/ExpansionEffect.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(ExpansionEffect, RawValuesMatchExactly)
{
    EXPECT_EQ(expansionEffectFromRawValue(QStringLiteral("slide_in")), ExpansionEffect::SlideIn);
    EXPECT_EQ(rawValue(ExpansionEffect::SlideIn), QStringLiteral("slide_in"));
    for (const char* text : {"slideIn", "Glide", ""})
        EXPECT_FALSE(expansionEffectFromRawValue(QString::fromLatin1(text))) << text;
    for (ExpansionEffect effect : allExpansionEffects())
        EXPECT_EQ(expansionEffectFromRawValue(rawValue(effect)), effect);
}

TEST(ExpansionEffect, OnlyOffAndTypewriterAreNotDrawnByTheOverlay)
{
    int notOverlay = 0;
    for (ExpansionEffect effect : allExpansionEffects())
        notOverlay += isOverlayEffect(effect) ? 0 : 1;
    EXPECT_EQ(notOverlay, 2);
    EXPECT_FALSE(isOverlayEffect(ExpansionEffect::Off));
    EXPECT_FALSE(isOverlayEffect(ExpansionEffect::Typewriter));
    EXPECT_EQ(displayName(ExpansionEffect::SlideIn), QStringLiteral("Slide In"));
}
